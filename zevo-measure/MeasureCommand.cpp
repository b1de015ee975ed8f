/*
 * Runs the measuring command: it turns the arguments into jobs, measures them in this process or
 * in workers, and combines the outcomes into one exit status. Each file yields a FileReport that
 * holds its texts, CSV row and status, so a report can cross a process boundary before emit prints
 * it. Album runs go through the files twice, first to find a common gain and then to write the
 * copies; meanwhile emit collects reports instead of printing them. The members status and csvRows
 * build up over the run, and finish must come last, since it writes the CSV and returns the
 * status.
 */
#include "MeasureCommand.h"

#include "correcting/AlbumGain.h"
#include "reporting/CorrectionFormatter.h"
#include "correcting/CorrectionPlan.h"
#include "correcting/FileNormalizer.h"
#include "folder/InputFiles.h"
#include "measuring/BlockGating.h"
#include "reporting/MeterPicture.h"
#include "measuring/OfflineMeasurement.h"
#include "signals/ReferenceProgrammeReader.h"
#include "reporting/ResultFormatter.h"
#include "folder/WorkerPool.h"

#include <ostream>

namespace
{
    // Renders shorter than this finish before a progress line would help.
    constexpr double progressDelayMs = 1000.0;

    // Null means that no delivery target was asked for. The pointer refers into the arguments, so
    // it must not outlive them.
    const DeliveryTarget* deliveryOf (const MeasureArguments& arguments)
    {
        return arguments.delivery ? &*arguments.delivery : nullptr;
    }

    int statusOf (const MeasurementResult& result, const DeliveryTarget* delivery)
    {
        switch (result.outcome)
        {
            case MeasurementResult::Outcome::measured:
                // Without a delivery target a measured file counts as a success whatever its
                // readings are; only a target can turn it into a failed verdict.
                return delivery != nullptr && ! delivery->judge (result.snapshot, result.history).compliant ? ExitStatus::verdictFailed
                                                                                            : ExitStatus::allMeasured;
            case MeasurementResult::Outcome::analysisFailed: return ExitStatus::analysisFailed;
            case MeasurementResult::Outcome::damaged:
            case MeasurementResult::Outcome::unreadable:     return ExitStatus::fileNotMeasured;
        }
        // Reached only by a value outside the enumeration. The switch has no default, so a
        // compiler can warn when a new outcome is not handled.
        return ExitStatus::fileNotMeasured;
    }

    bool correctsFiles (const MeasureArguments& arguments)
    {
        return arguments.normalizeFolder.isNotEmpty() || arguments.correctedPath.isNotEmpty();
    }

    /** A corrected file is judged by its copy; one whose copy could not be
        written counts as a file not measured. */
    int statusOf (const MeasurementResult& result, const FileCorrection* correction, const DeliveryTarget* delivery)
    {
        if (correction != nullptr && correction->failed)
            return ExitStatus::fileNotMeasured;

        // A correction that neither failed nor produced an output leaves the original to be
        // judged.
        return correction != nullptr && correction->output ? statusOf (*correction->output, delivery)
                                                           : statusOf (result, delivery);
    }

    AlbumGain::Track trackOf (const FileReport::AlbumShare& share)
    {
        return { share.blockEnergies, share.truePeakMaxDbtp };
    }

    juce::File fromWorkingDirectory (const juce::String& path)
    {
        // getChildFile returns an absolute path unchanged, so relative and absolute arguments both
        // work.
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    /** How long a worker may take for a file before it counts as hung: far more
        than reading, measuring, correcting and measuring again take, even on a
        loaded machine, and bounded by the file's real size, whatever its header
        claims. */
    double timeLimitFor (const juce::File& file)
    {
        constexpr double baseSeconds = 120.0;
        constexpr double secondsPerMebibyte = 2.0;
        // A 50 MiB file gets 120 + 2 * 50 = 220 seconds. A file that does not exist has size 0 and
        // gets the base time.
        return baseSeconds + secondsPerMebibyte * (double) file.getSize() / (1024.0 * 1024.0);
    }

}

MeasureCommand::MeasureCommand (std::ostream& outputStream, std::ostream& errorStream, bool showProgressLine)
    : output (outputStream),
      errors (errorStream),
      progressEnabled (showProgressLine)
{
}

int MeasureCommand::run (const MeasureArguments& arguments)
{
    if (arguments.worker)
    {
        // The file's own status travels inside the JSON. The value returned below says only that
        // the report was delivered, because the parent drops the output of a worker that ends with
        // a non-zero status.
        output << measure (arguments, arguments.files[0], { arguments.historyPath, arguments.picturePath, arguments.correctedPath })
                      .toJson() << std::endl;
        return ExitStatus::allMeasured;
    }

    if (arguments.files.isEmpty())
    {
        errors << "No file given: measuring the " << ReferenceProgrammeReader::getDescription() << "." << std::endl;
        // An empty file name makes measure use the built-in reference programme. The corrected
        // path is left empty because there is no file to copy.
        emit (measure (arguments, {}, { arguments.historyPath, arguments.picturePath, {} }));
        return finish (arguments);
    }

    const auto jobs = planJobs (arguments);
    // No value means that the plan was refused, with the reasons already printed. An empty list is
    // a valid plan and still goes on to finish.
    if (! jobs)
        return ExitStatus::usageError;

    if (arguments.album)
        return runAlbum (arguments, *jobs);

    measureAll (arguments, *jobs);
    return finish (arguments);
}

// An empty list takes the in-process path, where it does nothing.
void MeasureCommand::measureAll (const MeasureArguments& arguments, const std::vector<Job>& jobs)
{
    // Several files are measured in worker processes even one at a time, so
    // that a reader that crashes on one file cannot end the run.
    if (jobs.size() > 1)
        measureInWorkers (arguments, jobs);
    else
        measureFiles (arguments, jobs);
}

std::vector<FileReport> MeasureCommand::collectReports (const MeasureArguments& arguments, const std::vector<Job>& jobs)
{
    std::vector<FileReport> reports;
    // While this pointer is set, emit stores reports here and leaves the streams, csvRows and
    // status alone. It must be cleared before returning, because it points at a local vector.
    // Reports arrive in job order, which lets runAlbum match reports[i] with jobs[i].
    collected = &reports;
    measureAll (arguments, jobs);
    collected = nullptr;
    return reports;
}

int MeasureCommand::runAlbum (const MeasureArguments& arguments, const std::vector<Job>& jobs)
{
    // First every file is measured as it is: the album's gain needs them all.
    auto measuring = arguments;
    // Together with the emptied outputs below, this makes the first pass read-only: no copy,
    // history or picture is written until the gain is known. The quiet flag drops this pass's
    // summary line, so that only the second pass prints one.
    measuring.normalizeFolder.clear();
    measuring.quiet = true;
    auto originals = jobs;
    for (auto& job : originals)
        job.outputs = {};

    const auto reports = collectReports (measuring, originals);
    std::vector<AlbumGain::Track> tracks;
    juce::StringArray notMeasured;

    // A report has no share when its file was not measured or contained invalid samples.
    for (size_t i = 0; i < reports.size(); ++i)
        if (reports[i].albumShare)
            tracks.push_back (trackOf (*reports[i].albumShare));
        else
            notMeasured.add (jobs[i].file);

    // A single file without a share rules out a gain for the whole album. toReach can also return
    // nothing, which refuseAlbum explains as an album without integrated loudness. A delivery
    // target must be set here.
    const auto gain = notMeasured.isEmpty() ? AlbumGain::toReach (*arguments.delivery, tracks) : std::nullopt;

    if (! gain)
    {
        refuseAlbum (reports, notMeasured);
        return finish (arguments);
    }

    // The last member, the copies' readings, stays empty until the copies have been written and
    // measured.
    writeAlbumCopies (arguments, jobs, { (int) tracks.size(), AlbumGain::readingsOf (tracks), *gain, std::nullopt });
    return finish (arguments);
}

void MeasureCommand::refuseAlbum (const std::vector<FileReport>& reports, const juce::StringArray& notMeasured)
{
    // These reports were held back while they were being collected; printing them now still gives
    // the user the readings of the files that could be measured.
    for (const auto& report : reports)
        emit (report);

    errors << "zevo-measure: --album: no copy written: "
           << (notMeasured.isEmpty() ? juce::String ("the album has no integrated loudness: too quiet or too short")
                                     : "the album's loudness needs every file, and these could not be measured: "
                                           + notMeasured.joinIntoString (", "))
           << std::endl;
    status = ExitStatus::moreSerious (status, ExitStatus::fileNotMeasured);
}

void MeasureCommand::writeAlbumCopies (const MeasureArguments& arguments, const std::vector<Job>& jobs, AlbumFormatter::Album album)
{
    auto correcting = arguments;
    // With this set, measure hands the same gain to the normalizer for each track instead of
    // leaving it empty.
    correcting.albumGainDb = album.gain.gainDb;
    const auto copies = collectReports (correcting, jobs);
    std::vector<AlbumGain::Track> copyTracks;

    for (const auto& report : copies)
    {
        emit (report);
        if (report.albumShare)
            copyTracks.push_back (trackOf (*report.albumShare));
    }

    // The album's readings after correction are filled in only when each copy has a share; a
    // partial set would describe a different album.
    if (copyTracks.size() == copies.size())
        album.copies = AlbumGain::readingsOf (copyTracks);

    const AlbumFormatter formatter (*arguments.delivery);
    output << (arguments.json ? formatter.toJson (album) : formatter.toTable (album)) << "\n" << std::flush;

    // This is where an album's verdict reaches the exit status, because reportOn takes failed
    // verdicts out of the single tracks' reports.
    if (! formatter.judge (album).compliant)
        status = ExitStatus::moreSerious (status, ExitStatus::verdictFailed);
}

std::optional<std::vector<MeasureCommand::Job>> MeasureCommand::planJobs (const MeasureArguments& arguments)
{
    juce::StringArray foldersWithoutAudio, relativeNames;
    const auto files = InputFiles::expand (arguments.files, foldersWithoutAudio, &relativeNames);
    // Built in any case, but its results are used only when a normalize folder is given.
    const CorrectionPlan corrections (files, relativeNames, fromWorkingDirectory (arguments.normalizeFolder), arguments.losslessFormat);

    if (arguments.normalizeFolder.isNotEmpty())
    {
        // Checked before anything is measured, and every problem is printed before the plan is
        // refused, so the user can deal with them in one go.
        const auto problems = corrections.problems (arguments.shard, arguments.overwrite);

        for (const auto& problem : problems)
            errors << "zevo-measure: --normalize: " << problem << std::endl;

        if (! problems.isEmpty())
            return std::nullopt;
    }

    // A folder without audio does not stop the run; the other files are still measured and the
    // exit status remembers it.
    for (const auto& folder : foldersWithoutAudio)
    {
        errors << folder << ": no audio files in this folder" << std::endl;
        status = ExitStatus::moreSerious (status, ExitStatus::fileNotMeasured);
    }

    std::vector<Job> jobs;

    for (int i = 0; i < files.size(); ++i)
    {
        if (! arguments.shard.holds (i))
            continue;

        // The index and the count refer to the complete list, not to this shard's part of it, so a
        // file keeps its number however the run is divided.
        auto outputs = arguments.outputFilesFor (i, files.size());
        // The plan's outputs run parallel to files, so index i names the copy of files[i]. It
        // replaces any corrected path from the arguments.
        if (arguments.normalizeFolder.isNotEmpty())
            outputs.corrected = corrections.getOutputs()[i];

        jobs.push_back ({ files[i], outputs });
    }

    return jobs;
}

void MeasureCommand::measureFiles (const MeasureArguments& arguments, const std::vector<Job>& jobs)
{
    for (const auto& job : jobs)
        emit (measure (arguments, job.file, job.outputs));
}

void MeasureCommand::measureInWorkers (const MeasureArguments& arguments, const std::vector<Job>& jobs)
{
    // The files are only looked at, never opened, here: opening one is the
    // workers' job, so that a file that hangs or crashes its reader is theirs.
    juce::Array<juce::int64> fileBytes;
    for (const auto& job : jobs)
        fileBytes.add (fromWorkingDirectory (job.file).getSize());

    const auto startMs = juce::Time::getMillisecondCounterHiRes();
    // Must exist before the pool starts, since the handler below uses it for each finished worker.
    folderProgress.emplace (fileBytes, arguments.delivery.has_value());
    showFolderProgress (startMs);

    // The measurement engine is serialised across the whole process, so files
    // run in parallel only in processes of their own; each worker writes its
    // own file's outputs.
    WorkerPool::run ((int) jobs.size(), arguments.jobs,
                     [&] (int index)
                     {
                         // This function is called on the pool's threads, so it only reads the
                         // jobs and arguments. The handler after it runs on the calling thread and
                         // can therefore change the status, the CSV rows and the progress without
                         // a lock.
                         const auto& job = jobs[(size_t) index];
                         return WorkerPool::Task { arguments.workerArguments (job.file, job.outputs),
                                                   timeLimitFor (fromWorkingDirectory (job.file)) };
                     },
                     [&] (int index, const juce::String& workerOutput, const juce::String& failure)
                     {
                         // A worker can end normally and still print something that is not a
                         // report; that counts as a failure too, worded "gave no readings".
                         const auto parsed = failure.isEmpty() ? FileReport::fromJson (workerOutput) : std::nullopt;
                         const auto report = parsed ? *parsed : workerFailure (arguments, jobs[(size_t) index].file,
                                                                               failure.isEmpty() ? "gave no readings" : failure);
                         emit (report);
                         // emit has just removed the progress line, so it is updated and drawn
                         // again below the report.
                         folderProgress->fileDone (index, report.status, report.audioSeconds);
                         showFolderProgress (startMs);
                     });

    clearProgress();
    if (! arguments.quiet)
        errors << folderProgress->summaryLine ((juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0) << std::endl;
}

FileReport MeasureCommand::measure (const MeasureArguments& arguments, const juce::String& file,
                                    const MeasureArguments::OutputFiles& outputs)
{
    // No real percentage equals -1, so 0 % counts as a change. The start time is set anew for each
    // file because the display delay applies per file.
    shownProgress = -1;
    renderStartMs = juce::Time::getMillisecondCounterHiRes();
    const auto name = file.isEmpty() ? ReferenceProgrammeReader::getDescription() : file;
    OfflineMeasurement measurement (arguments.blockSize,
                                    [this, name] (double seconds, double fraction) { showProgress (name, seconds, fraction); },
                                    arguments.channelOrder);

    // Called on the spot to choose the source. The standard input marker has to be tested before
    // ordinary names, or it would be opened as a file. The reference reader lives only inside this
    // function, so the measurement must be complete when it returns.
    auto result = [&]
    {
        if (file == MeasureArguments::standardInput)
            return measurement.measureStandardInput (arguments.audioStream);

        if (file.isNotEmpty())
            return measurement.measureFile (fromWorkingDirectory (file), arguments.audioStream);

        ReferenceProgrammeReader reference;
        return measurement.measureReader (name, reference);
    }();

    std::optional<LoudnessGain> albumGain;
    if (arguments.albumGainDb)
        albumGain = LoudnessGain { *arguments.albumGainDb, false };

    std::optional<FileCorrection> correction;
    // Only a file that was measured gets a copy, because the correction starts from its readings.
    // A corrected path requires a delivery target, which is dereferenced here without a test.
    if (outputs.corrected.isNotEmpty() && result.outcome == MeasurementResult::Outcome::measured)
        correction = FileNormalizer (*arguments.delivery, measurement, arguments.losslessFormat, albumGain)
                         .correct (fromWorkingDirectory (file), result, fromWorkingDirectory (outputs.corrected), arguments.overwrite);

    clearProgress();
    // Replaces the full path set by measureFile with the name as the user gave it, the same one
    // that workerFailure uses.
    result.name = name;
    return reportOn (arguments, result, correction ? &*correction : nullptr, outputs);
}

// Writes the history and picture files itself, but gathers messages and readings in the report
// instead of printing them, because this may run in a worker whose report the parent has to emit
// in order.
FileReport MeasureCommand::reportOn (const MeasureArguments& arguments, const MeasurementResult& result,
                                     const FileCorrection* correction, const MeasureArguments::OutputFiles& outputs) const
{
    const auto* delivery = deliveryOf (arguments);
    FileReport report;
    report.status = statusOf (result, correction, delivery);
    report.csvRow = csvRowFor (arguments, result, correction);
    report.audioSeconds = result.snapshot.measuredSeconds;

    if (arguments.album)
    {
        // The album's verdict is given once for all its files, by its loudness and its copies' true peaks.
        report.albumShare = albumShareOf (correction == nullptr ? &result : correction->output ? &*correction->output : nullptr);
        // Only a failed verdict is lifted; a file that could not be measured or written keeps its
        // status.
        report.status = report.status == ExitStatus::verdictFailed ? ExitStatus::allMeasured : report.status;
    }

    if (result.warning.isNotEmpty())
        report.errors << result.name << ": warning: " << result.warning << "\n";

    if (result.outcome != MeasurementResult::Outcome::measured)
        report.errors << ResultFormatter::toErrorLine (result) << "\n";

    // An unreadable file has no readings to show. Other failed outcomes go on, so their table or
    // JSON appears along with the error line.
    if (result.outcome == MeasurementResult::Outcome::unreadable)
        return report;

    if (correction != nullptr && correction->failed)
        report.errors << outputs.corrected << ": " << correction->notWritten << "\n";

    // A correction exists only when a delivery target was given, so the target can be dereferenced
    // here.
    const auto moreJson = correction != nullptr ? CorrectionFormatter (*delivery).toJsonFields (*correction) : juce::StringArray();
    const auto moreRows = correction != nullptr ? CorrectionFormatter (*delivery).toTableRows (*correction) : juce::String();
    report.output << (arguments.json ? ResultFormatter::toJson (result, delivery, moreJson)
                                     : ResultFormatter::toTable (result, delivery) + moreRows) << "\n";

    // The history and the picture show the corrected copy where one was written.
    const auto& shown = correction != nullptr && correction->output ? *correction->output : result;
    // Both writes are done before either result is tested, so a history that cannot be written
    // does not hold back the picture, and both errors get reported.
    const bool historyWritten = writeHistory (outputs.history, shown, report);
    const bool pictureWritten = writePicture (outputs.picture, arguments.pictureWidth, delivery, shown, report);

    if (! (historyWritten && pictureWritten))
        report.status = ExitStatus::moreSerious (report.status, ExitStatus::fileNotMeasured);

    return report;
}

std::optional<FileReport::AlbumShare> MeasureCommand::albumShareOf (const MeasurementResult* result)
{
    // Invalid samples are measured as 0, so such a file's block energies would distort the
    // loudness of the whole album.
    if (result == nullptr || result->outcome != MeasurementResult::Outcome::measured || result->invalidSamples > 0)
        return std::nullopt;

    return FileReport::AlbumShare { BlockGating::momentaryBlocks (*result), result->snapshot.truePeakMaxDbtp };
}

FileReport MeasureCommand::workerFailure (const MeasureArguments& arguments, const juce::String& file, const juce::String& failure)
{
    // A stand-alone result gives a lost worker the same error line and CSV row as any other
    // unreadable file, for example "a.wav: not measured: the measuring process gave no readings".
    MeasurementResult result;
    result.name = file;
    result.outcome = MeasurementResult::Outcome::unreadable;
    result.problem = "not measured: the measuring process " + failure;

    FileReport report;
    report.status = ExitStatus::fileNotMeasured;
    report.csvRow = csvRowFor (arguments, result, nullptr);
    report.errors << ResultFormatter::toErrorLine (result) << "\n";
    return report;
}

juce::String MeasureCommand::csvRowFor (const MeasureArguments& arguments, const MeasurementResult& result,
                                        const FileCorrection* correction)
{
    const auto row = ResultFormatter::toCsvRow (result, deliveryOf (arguments));
    // The correction fields are added whenever the arguments ask for copies, even for a row
    // without a correction, such as that of a crashed worker.
    return correctsFiles (arguments) ? row + "," + CorrectionFormatter (*arguments.delivery).toCsvFields (correction) : row;
}

bool MeasureCommand::writeHistory (const juce::String& historyFile, const MeasurementResult& result, FileReport& report)
{
    // An empty name means that no history was asked for, which counts as success, so the status is
    // not raised. writePicture follows the same rule.
    if (historyFile.isEmpty())
        return true;

    // Written to a temporary file and renamed: an interrupted run leaves no half-written history.
    const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (historyFile);
    if (target.replaceWithText (ResultFormatter::toHistoryCsv (result), false, false, "\n"))
        return true;

    report.errors << target.getFullPathName() << ": cannot write the history file\n";
    return false;
}

bool MeasureCommand::writePicture (const juce::String& pictureFile, int width, const DeliveryTarget* delivery,
                                   const MeasurementResult& result, FileReport& report)
{
    if (pictureFile.isEmpty())
        return true;

    const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (pictureFile);
    if (writeMeterPicture (result, target, width, delivery))
        return true;

    report.errors << target.getFullPathName() << ": cannot write the picture\n";
    return false;
}

void MeasureCommand::emit (const FileReport& report)
{
    // The progress line has no line break, so a report printed without clearing it would start in
    // the middle of that line.
    clearProgress();

    if (collected != nullptr)
    {
        collected->push_back (report);
        return;
    }

    // Each stream is flushed before the next one is written, so readings and errors keep their
    // order when both go to the same terminal.
    output << report.output << std::flush;
    errors << report.errors << std::flush;
    csvRows.add (report.csvRow);
    // The worst status so far is kept, so a later success cannot hide an earlier failure.
    status = ExitStatus::moreSerious (status, report.status);
}

int MeasureCommand::finish (const MeasureArguments& arguments)
{
    // Without a CSV path the rows gathered by emit are simply not used.
    if (arguments.csvPath.isEmpty())
        return status;

    // Written to a temporary file and renamed, only once every file is measured.
    const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (arguments.csvPath);
    const auto header = ResultFormatter::csvHeader() + (correctsFiles (arguments) ? "," + CorrectionFormatter::csvHeader() : juce::String());
    // Without any rows the file holds just the header line. The row list is tested first, since
    // joining an empty one would add a blank line.
    const auto csv = header + "\n" + (csvRows.isEmpty() ? juce::String() : csvRows.joinIntoString ("\n") + "\n");

    if (! target.replaceWithText (csv, false, false, "\n"))
    {
        errors << target.getFullPathName() << ": cannot write the CSV file" << std::endl;
        // Raised before the return below, so a missing CSV shows in the exit status even when each
        // file was measured.
        status = ExitStatus::moreSerious (status, ExitStatus::fileNotMeasured);
    }

    return status;
}

void MeasureCommand::showProgress (const juce::String& name, double seconds, double fraction)
{
    // A stream of unknown length (standard input) shows the audio measured so far.
    const bool lengthKnown = fraction >= 0.0;
    // A fraction of 0.427 shows as 42 %. With a negative fraction, 93.7 seconds of audio show as
    // "93 s measured".
    const int shown = lengthKnown ? (int) (fraction * 100.0) : (int) seconds;
    // The callback comes once per block, so the line is redrawn only when its whole number
    // changes. Values skipped during the first second are not remembered, so the first call after
    // it can draw at once.
    if (! progressEnabled || shown == shownProgress
        || juce::Time::getMillisecondCounterHiRes() - renderStartMs < progressDelayMs)
        return;

    shownProgress = shown;
    progressShown = true;
    errors << "\r" << name << ": " << shown << (lengthKnown ? "%" : " s measured") << std::flush;
}

void MeasureCommand::showFolderProgress (double startMs)
{
    if (! progressEnabled)
        return;

    progressShown = true;
    const auto elapsedSeconds = (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0;
    // The carriage return draws over the previous line, and the escape sequence erases what
    // remains of it when the new text is shorter.
    errors << "\r" << folderProgress->progressLine (elapsedSeconds) << "\033[K" << std::flush;
}

void MeasureCommand::clearProgress()
{
    // Control characters are sent only when a progress line is on screen, so an error stream
    // without progress stays plain text.
    if (progressShown)
        errors << "\r\033[K" << std::flush;

    progressShown = false;
}
