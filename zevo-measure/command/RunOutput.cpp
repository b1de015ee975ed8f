#include "RunOutput.h"

#include "ExitStatus.h"
#include "reporting/CorrectionFormatter.h"
#include "reporting/ResultFormatter.h"

#include <ostream>

namespace
{
    // Renders shorter than this finish before a progress line would help.
    constexpr double progressDelayMs = 1000.0;

    double nowMs()
    {
        return juce::Time::getMillisecondCounterHiRes();
    }
}

RunOutput::RunOutput (std::ostream& outputStream, std::ostream& errorStream, bool showProgressLine)
    : output (outputStream),
      errors (errorStream),
      progressEnabled (showProgressLine)
{
}

void RunOutput::emit (const FileReport& report)
{
    clearProgress();
    output << report.output << std::flush;
    errors << report.errors << std::flush;
    csvRows.add (report.csvRow);
    noteStatus (report.status);
}

void RunOutput::noteStatus (int other)
{
    status = ExitStatus::moreSerious (status, other);
}

void RunOutput::startFile (const juce::String& name)
{
    fileName = name;
    shownProgress = -1;
    fileStartMs = nowMs();
}

void RunOutput::showFileProgress (double seconds, double fraction)
{
    // A stream of unknown length (standard input) shows the audio measured so far.
    const bool lengthKnown = fraction >= 0.0;
    const int shown = lengthKnown ? (int) (fraction * 100.0) : (int) seconds;
    if (! progressEnabled || shown == shownProgress || nowMs() - fileStartMs < progressDelayMs)
        return;

    shownProgress = shown;
    progressShown = true;
    errors << "\r" << fileName << ": " << shown << (lengthKnown ? "%" : " s measured") << std::flush;
}

void RunOutput::clearProgress()
{
    if (progressShown)
        errors << "\r\033[K" << std::flush;

    progressShown = false;
}

void RunOutput::startFolder (const juce::Array<juce::int64>& fileBytes, bool judged)
{
    folderStartMs = nowMs();
    folderProgress.emplace (fileBytes, judged);
    showFolderProgress();
}

void RunOutput::fileDone (int index, const FileReport& report)
{
    folderProgress->fileDone (index, report.status, report.audioSeconds);
    showFolderProgress();
}

void RunOutput::endFolder (bool quiet)
{
    clearProgress();
    if (! quiet)
        errors << folderProgress->summaryLine ((nowMs() - folderStartMs) / 1000.0) << std::endl;
}

void RunOutput::showFolderProgress()
{
    if (! progressEnabled)
        return;

    progressShown = true;
    errors << "\r" << folderProgress->progressLine ((nowMs() - folderStartMs) / 1000.0) << "\033[K" << std::flush;
}

int RunOutput::finish (const MeasureArguments& arguments)
{
    if (arguments.csvPath.isEmpty())
        return status;

    // Written to a temporary file and renamed, only once every file is measured.
    const auto header = ResultFormatter::csvHeader() + (arguments.correctsFiles() ? "," + CorrectionFormatter::csvHeader() : juce::String());
    const auto csv = header + "\n" + (csvRows.isEmpty() ? juce::String() : csvRows.joinIntoString ("\n") + "\n");

    if (! arguments.csvFile.replaceWithText (csv, false, false, "\n"))
    {
        errors << arguments.csvFile.getFullPathName() << ": cannot write the CSV file" << std::endl;
        noteStatus (ExitStatus::fileNotMeasured);
    }

    return status;
}
