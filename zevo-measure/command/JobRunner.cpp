/*
 * Takes one job from file to report: run reads the stated loudness, measures, corrects and tags,
 * and reportOn then gathers text, CSV row, page entry and exit status. Nothing is printed here;
 * output and error text travel inside the FileReport, so a caller can print reports in its own
 * order or send them on from a worker. Failures along the way raise the report's status through
 * ExitStatus::moreSerious. The runner keeps only references to its arguments, which must outlive
 * it.
 */
#include "JobRunner.h"

#include "ExitStatus.h"
#include "correcting/FileNormalizer.h"
#include "measuring/BlockGating.h"
#include "reporting/CorrectionFormatter.h"
#include "reporting/HtmlFileEntry.h"
#include "reporting/MeterPicture.h"
#include "reporting/ResultFormatter.h"
#include "signals/ReferenceProgrammeReader.h"
#include "tagging/StatedLoudnessReader.h"

namespace
{
    // A verdict is asked for only when the file was measured and there is a target; without a
    // target, a measured file counts as a success.
    int statusOf (const MeasurementResult& result, const DeliveryTarget* delivery)
    {
        switch (result.outcome)
        {
            case MeasurementResult::Outcome::measured:
                return delivery != nullptr && ! ResultFormatter::verdictOf (result, *delivery).compliant ? ExitStatus::verdictFailed
                                                                                                         : ExitStatus::allMeasured;
            case MeasurementResult::Outcome::analysisFailed: return ExitStatus::analysisFailed;
            case MeasurementResult::Outcome::damaged:
            case MeasurementResult::Outcome::unreadable:     return ExitStatus::fileNotMeasured;
        }
        return ExitStatus::fileNotMeasured;
    }

    /** A corrected file is judged by its copy; one whose copy could not be
        written counts as a file not measured. */
    int statusOf (const MeasurementResult& result, const FileCorrection* correction, const DeliveryTarget* delivery)
    {
        if (correction != nullptr && correction->failed)
            return ExitStatus::fileNotMeasured;

        return correction != nullptr && correction->output ? statusOf (*correction->output, delivery)
                                                           : statusOf (result, delivery);
    }

    // An empty corrected file means that no copy was asked for; JobPlan fills it in when the run
    // normalizes.
    bool isCorrected (const Job& job)
    {
        return job.outputs.corrected != juce::File();
    }

    // An empty name stands for the built-in reference programme; neither that nor standard input
    // has a file to read tags from or write them to.
    bool isFile (const Job& job)
    {
        return job.input.name.isNotEmpty() && job.input.name != MeasureArguments::standardInput;
    }
}

// delivery points into the arguments' own optional, or is null without a target, so the arguments
// must neither be changed nor destroyed while the runner is in use.
JobRunner::JobRunner (const MeasureArguments& argumentsToFollow, OfflineMeasurement::Analysis analysisToUse)
    : arguments (argumentsToFollow),
      delivery (arguments.delivery ? &*arguments.delivery : nullptr),
      analysis (analysisToUse)
{
}

FileReport JobRunner::run (const Job& job, OfflineMeasurement::ProgressCallback onProgress) const
{
    // Read before anything is written, so the report compares the readings with what the file said
    // before --tag, and --skip-tagged can save the whole measurement.
    const auto stated = isFile (job) ? StatedLoudnessReader::read (job.input.location) : StatedLoudness();

    if (arguments.skipTagged && ! stated.isEmpty())
        return skipped (job, stated);

    // The same measurement object goes to the normalizer below, so the file and its copy are
    // handled with the same block size, channel order and analysis setting.
    const OfflineMeasurement measurement (arguments.blockSize, std::move (onProgress), arguments.channelOrder, analysis);
    auto result = measure (job, measurement);
    result.stated = stated;

    std::optional<LoudnessGain> albumGain;
    if (arguments.albumGainDb)
        albumGain = LoudnessGain { *arguments.albumGainDb, false };

    std::optional<FileCorrection> correction;
    // A damaged or unreadable file gets no copy. The target can be dereferenced because
    // checkCorrection refuses --normalize without one before any job is made.
    if (isCorrected (job) && result.outcome == MeasurementResult::Outcome::measured)
        correction = FileNormalizer (*arguments.delivery, measurement, arguments.losslessFormat, albumGain)
                         .correct (job.input.location, result, job.outputs.corrected, arguments.overwrite);

    const auto* corrected = correction ? &*correction : nullptr;
    // tag runs while the arguments are evaluated, after the copy exists and before the report is
    // put together. The pointer refers to the local correction, which lives until reportOn has
    // returned.
    return reportOn (result, corrected, tag (job, result, corrected), job);
}

// Reports a file that was passed over without being measured: it sets no CSV row, page entry or
// seconds of audio, and the tagging value tells FolderProgress to count it as skipped.
FileReport JobRunner::skipped (const Job& job, const StatedLoudness& stated) const
{
    FileReport report;
    report.tagging = FileReport::Tagging::skipped;
    const auto why = "it states its loudness already (" + stated.sources() + ")";
    report.output << (arguments.json ? "{\"file\":" + juce::JSON::toString (job.input.name) + ",\"skipped\":" + juce::JSON::toString (why) + "}"
                                     : job.input.name + "\n" + ResultFormatter::tableRow ("Skipped", why))
                  << "\n";
    return report;
}

// Returns nothing when no tagging was attempted, which differs from an outcome whose notTagged
// holds a reason: only the latter is reported and changes the exit status.
std::optional<FileTagger::Outcome> JobRunner::tag (const Job& job, const MeasurementResult& result, const FileCorrection* correction) const
{
    if (! arguments.tag || ! isFile (job))
        return std::nullopt;

    // A corrected copy carries its own readings; the original stays as it is.
    if (correction != nullptr)
    {
        // Without a finished copy nothing is tagged at all; the readings do not fall back to the
        // original.
        if (! correction->output || correction->failed)
            return std::nullopt;
        // The copy is tagged at its stream 1, whichever stream --stream picked in the original,
        // and without album readings.
        return FileTagger::tag (juce::File (correction->output->name), *correction->output, 1);
    }

    return FileTagger::tag (job.input.location, result, arguments.audioStream, arguments.albumReadings);
}

// Adds the outcome to the table and to the JSON. Both JSON fields are written each time and
// exactly one of them is null: success fills tagged, a reason in notTagged fills the other.
void JobRunner::addTagging (const FileTagger::Outcome& outcome, FileReport& report, juce::String& tableRows, juce::StringArray& jsonFields)
{
    const bool tagged = outcome.notTagged.isEmpty();
    report.tagging = tagged ? FileReport::Tagging::tagged : FileReport::Tagging::notTagged;
    tableRows << ResultFormatter::tableRow (tagged ? "Tagged" : "Not tagged", tagged ? outcome.written.joinIntoString (", ") : outcome.notTagged);
    jsonFields.add ("\"tagged\":" + (tagged ? juce::JSON::toString (juce::var (outcome.written), true) : juce::String ("null")));
    jsonFields.add ("\"notTagged\":" + (tagged ? juce::String ("null") : juce::JSON::toString (outcome.notTagged)));
}

MeasurementResult JobRunner::measure (const Job& job, const OfflineMeasurement& measurement) const
{
    // The three sources are told apart by the name alone. Standard input is tested first, as its
    // name is not empty either and would otherwise be opened as a file.
    auto result = [&]
    {
        if (job.input.name == MeasureArguments::standardInput)
            return measurement.measureStandardInput (arguments.audioStream);

        if (job.input.name.isNotEmpty())
            return measurement.measureFile (job.input.location, arguments.audioStream);

        ReferenceProgrammeReader reference;
        return measurement.measureReader (ReferenceProgrammeReader::getDescription(), reference);
    }();

    // Replaces whatever name the measurement gave, so output, errors and CSV row show the file as
    // the job names it.
    result.name = job.input.name.isEmpty() ? ReferenceProgrammeReader::getDescription() : job.input.name;
    return result;
}

// Builds the report in an order that matters: status, CSV row and page entry come before the early
// return, so an unreadable file still has them, while output text, history and picture follow it.
FileReport JobRunner::reportOn (const MeasurementResult& result, const FileCorrection* correction,
                                const std::optional<FileTagger::Outcome>& tagging, const Job& job) const
{
    FileReport report;
    report.status = statusOf (result, correction, delivery);
    report.csvRow = csvRowFor (result, correction, job);
    report.audioSeconds = result.snapshot.measuredSeconds;

    if (arguments.writesReport())
        report.pageEntry = HtmlFileEntry::of (result, delivery);

    if (arguments.album)
    {
        // The album's verdict is given once for all its files, by its loudness and its copies' true peaks.
        report.albumShare = albumShareOf (correction == nullptr ? &result : correction->output ? &*correction->output : nullptr);
        // Lifts only a failed verdict; a failed analysis or an unmeasured file keeps its status.
        report.status = report.status == ExitStatus::verdictFailed ? ExitStatus::allMeasured : report.status;
    }

    if (result.warning.isNotEmpty())
        report.errors << result.name << ": warning: " << result.warning << "\n";

    if (result.outcome != MeasurementResult::Outcome::measured)
        report.errors << ResultFormatter::toErrorLine (result) << "\n";

    // Only an unreadable file ends here. A damaged one has its error line too, but goes on to
    // print the readings that were taken.
    if (result.outcome == MeasurementResult::Outcome::unreadable)
        return report;

    if (correction != nullptr && correction->failed)
        report.errors << job.outputs.corrected.getFullPathName() << ": " << correction->notWritten << "\n";

    // A correction exists only for a run with a target, so delivery is not null where it is
    // dereferenced.
    auto moreJson = correction != nullptr ? CorrectionFormatter (*delivery).toJsonFields (*correction) : juce::StringArray();
    auto moreRows = correction != nullptr ? CorrectionFormatter (*delivery).toTableRows (*correction) : juce::String();

    if (tagging)
    {
        addTagging (*tagging, report, moreRows, moreJson);
        if (tagging->notTagged.isNotEmpty())
        {
            // The copy's output holds a value here, because tag gives an outcome for a corrected
            // job only when the copy was written.
            report.errors << (correction != nullptr ? correction->output->name : result.name) << ": not tagged: " << tagging->notTagged << "\n";
            // Raises a success or a failed verdict to fileNotMeasured; a failed analysis outranks
            // it and stays.
            report.status = ExitStatus::moreSerious (report.status, ExitStatus::fileNotMeasured);
        }
    }

    report.output << (arguments.json ? ResultFormatter::toJson (result, delivery, moreJson)
                                     : ResultFormatter::toTable (result, delivery) + moreRows) << "\n";

    // The history and the picture show the corrected copy where one was written.
    const auto& shown = correction != nullptr && correction->output ? *correction->output : result;
    // Both are written before either result is tested, so a history that fails does not keep the
    // picture from being written.
    const bool historyWritten = writeHistory (job.outputs.history, shown, report);
    const bool pictureWritten = writePicture (job.outputs.picture, arguments.pictureWidth, delivery, shown, report);

    if (! (historyWritten && pictureWritten))
        report.status = ExitStatus::moreSerious (report.status, ExitStatus::fileNotMeasured);

    return report;
}

// Dresses the failure up as an unreadable result, so the same formatters give its error line, CSV
// row and page entry as for a file that could not be opened.
FileReport JobRunner::failed (const Job& job, const juce::String& failure) const
{
    MeasurementResult result;
    result.name = job.input.name;
    result.outcome = MeasurementResult::Outcome::unreadable;
    result.problem = "not measured: the measuring process " + failure;

    FileReport report;
    report.status = ExitStatus::fileNotMeasured;
    report.csvRow = csvRowFor (result, nullptr, job);
    report.errors << ResultFormatter::toErrorLine (result) << "\n";

    if (arguments.writesReport())
        report.pageEntry = HtmlFileEntry::of (result, nullptr);

    return report;
}

// Files with non-finite samples are left out of the album, as are those not measured. The rest
// hand on their momentary blocks, not a finished loudness, so that the album can be gated over all
// its files together.
std::optional<FileReport::AlbumShare> JobRunner::albumShareOf (const MeasurementResult* result)
{
    if (result == nullptr || result->outcome != MeasurementResult::Outcome::measured || result->invalidSamples > 0)
        return std::nullopt;

    return FileReport::AlbumShare { BlockGating::momentaryBlocks (*result), result->snapshot.truePeakMaxDbtp };
}

juce::String JobRunner::csvRowFor (const MeasurementResult& result, const FileCorrection* correction, const Job& job) const
{
    const auto row = ResultFormatter::toCsvRow (result, delivery);
    // Decided by the job and not by the correction, which may be null: rows of files without a
    // copy then still have the correction columns.
    return isCorrected (job) ? row + "," + CorrectionFormatter (*delivery).toCsvFields (correction) : row;
}

bool JobRunner::writeHistory (const juce::File& historyFile, const MeasurementResult& result, FileReport& report)
{
    // No file asked for counts as success, so it does not change the status.
    if (historyFile == juce::File())
        return true;

    // Written to a temporary file and renamed: an interrupted run leaves no half-written history.
    if (historyFile.replaceWithText (ResultFormatter::toHistoryCsv (result), false, false, "\n"))
        return true;

    report.errors << historyFile.getFullPathName() << ": cannot write the history file\n";
    return false;
}

bool JobRunner::writePicture (const juce::File& pictureFile, int width, const DeliveryTarget* deliveryShown,
                              const MeasurementResult& result, FileReport& report)
{
    if (pictureFile == juce::File())
        return true;

    if (writeMeterPicture (result, pictureFile, width, deliveryShown))
        return true;

    report.errors << pictureFile.getFullPathName() << ": cannot write the picture\n";
    return false;
}
