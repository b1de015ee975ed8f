/*
 * Measures the given files one after another, or a built-in reference programme when there are
 * none, and prints the readings. Results go to one stream, messages and progress to the other, so
 * the results can be piped on cleanly. For each source run() measures, reports, then writes the
 * history and picture if asked for, and keeps the highest status. That relies on the status
 * numbers growing with severity.
 */
#include "MeasureCommand.h"

#include "MeterPicture.h"
#include "OfflineMeasurement.h"
#include "ReferenceProgrammeReader.h"
#include "ResultFormatter.h"

#include <algorithm>
#include <ostream>

namespace
{
    // Renders shorter than this finish before a progress line would help.
    constexpr double progressDelayMs = 1000.0;

    int statusOf (const MeasurementResult& result)
    {
        switch (result.outcome)
        {
            case MeasurementResult::Outcome::measured:       return MeasureCommand::allMeasured;
            case MeasurementResult::Outcome::analysisFailed: return MeasureCommand::analysisFailed;
            case MeasurementResult::Outcome::unreadable:     return MeasureCommand::fileNotMeasured;
        }
        // Reached only by a value outside the enumeration, which counts as not measured.
        return MeasureCommand::fileNotMeasured;
    }

    /** The output file for one of the measured files: with several, numbered FILE-1.ext, FILE-2.ext, ... */
    juce::File outputFileFor (const MeasureArguments& arguments, const juce::String& path, int fileNumber)
    {
        // A relative path starts at the working directory; an absolute one is kept. With three
        // files, "out/h.csv" becomes "out/h-2.csv" for the second. The number is the place on the
        // command line, so an unreadable file leaves a gap.
        auto target = juce::File::getCurrentWorkingDirectory().getChildFile (path);
        if (arguments.files.size() > 1)
            target = target.getSiblingFile (target.getFileNameWithoutExtension() + "-" + juce::String (fileNumber)
                                            + target.getFileExtension());
        return target;
    }
}

// Both streams are held by reference and must outlive this object.
MeasureCommand::MeasureCommand (std::ostream& outputStream, std::ostream& errorStream, bool showProgressLine)
    : output (outputStream),
      errors (errorStream),
      progressEnabled (showProgressLine)
{
}

int MeasureCommand::run (const MeasureArguments& arguments)
{
    int status = allMeasured;
    const bool useReference = arguments.files.isEmpty();

    if (useReference)
        errors << "No file given: measuring the " << ReferenceProgrammeReader::getDescription() << "." << std::endl;

    const juce::StringArray sources = useReference ? juce::StringArray (ReferenceProgrammeReader::getDescription())
                                                   : arguments.files;

    for (int i = 0; i < sources.size(); ++i)
    {
        // An empty name tells measure() to use the reference programme.
        const auto result = measure (arguments, useReference ? juce::String() : sources[i]);
        report (arguments, result);

        // A failed analysis still gets its history and picture; an unreadable file gets neither.
        if (result.outcome != MeasurementResult::Outcome::unreadable)
        {
            // Both writes run before their results are combined, so a failed history does not skip
            // the picture.
            const bool historyWritten = writeHistory (arguments, result, i + 1);
            const bool pictureWritten = writePicture (arguments, result, i + 1);

            // A failed write raises the status to 1 but never lowers a 3 from an earlier file.
            if (! (historyWritten && pictureWritten))
                status = std::max (status, (int) fileNotMeasured);
        }

        status = std::max (status, statusOf (result));
    }

    return status;
}

MeasurementResult MeasureCommand::measure (const MeasureArguments& arguments, const juce::String& file)
{
    // Progress starts afresh for each source, and must do so before the measurement can call back.
    shownPercent = -1;
    renderStartMs = juce::Time::getMillisecondCounterHiRes();
    const auto name = file.isEmpty() ? ReferenceProgrammeReader::getDescription() : file;
    OfflineMeasurement measurement (arguments.blockSize, [this, name] (double fraction) { showProgress (name, fraction); });

    // The lambda lets both branches initialise one result; the reference reader lives until its
    // measurement has returned.
    auto result = [&]
    {
        if (file.isNotEmpty())
            return measurement.measureFile (juce::File::getCurrentWorkingDirectory().getChildFile (file));

        ReferenceProgrammeReader reference;
        return measurement.measureReader (name, reference);
    }();

    // Has to come before the report, or the first line printed would follow on from the progress
    // text.
    clearProgress();
    result.name = name;
    return result;
}

// A failed analysis prints its error line and its readings as well; an unreadable file prints the
// error line alone.
void MeasureCommand::report (const MeasureArguments& arguments, const MeasurementResult& result)
{
    if (result.outcome != MeasurementResult::Outcome::measured)
        errors << ResultFormatter::toErrorLine (result) << std::endl;

    if (result.outcome == MeasurementResult::Outcome::unreadable)
        return;

    if (arguments.json)
        output << ResultFormatter::toJson (result) << std::endl;
    else
        output << ResultFormatter::toTable (result) << std::endl;
}

bool MeasureCommand::writeHistory (const MeasureArguments& arguments, const MeasurementResult& result, int fileNumber)
{
    if (arguments.historyPath.isEmpty())
        return true;

    const auto target = outputFileFor (arguments, arguments.historyPath, fileNumber);

    // The two flags ask for UTF-8 without a byte order mark, and the last argument gives the same
    // line ends on all platforms.
    if (target.replaceWithText (ResultFormatter::toHistoryCsv (result), false, false, "\n"))
        return true;

    errors << target.getFullPathName() << ": cannot write the history file" << std::endl;
    return false;
}

bool MeasureCommand::writePicture (const MeasureArguments& arguments, const MeasurementResult& result, int fileNumber)
{
    if (arguments.picturePath.isEmpty())
        return true;

    const auto target = outputFileFor (arguments, arguments.picturePath, fileNumber);

    if (writeMeterPicture (result, target, arguments.pictureWidth))
        return true;

    errors << target.getFullPathName() << ": cannot write the picture" << std::endl;
    return false;
}

// Prints when the whole percentage has changed and the render has run for a second. The percentage
// is remembered only when printed, so a value held back by the delay can still appear.
void MeasureCommand::showProgress (const juce::String& name, double fraction)
{
    const int percent = (int) (fraction * 100.0);
    if (! progressEnabled || percent == shownPercent
        || juce::Time::getMillisecondCounterHiRes() - renderStartMs < progressDelayMs)
        return;

    shownPercent = percent;
    // The carriage return lets each line overwrite the last; without a line end it needs the flush
    // to show up.
    errors << "\r" << name << ": " << percent << "%" << std::flush;
}

void MeasureCommand::clearProgress()
{
    // A percentage of -1 means no line was printed, so short renders put no escape sequence into
    // the error stream. The sequence erases to the end of the line.
    if (shownPercent >= 0)
        errors << "\r\033[K" << std::flush;
}
