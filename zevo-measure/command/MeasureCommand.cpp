/*
 * Turns parsed arguments into jobs, measures them and hands the reports to runOutput, which prints
 * them and keeps the exit status. Without inputs the reference programme is measured; otherwise a
 * JobPlan lists the jobs, and its refusals end the run before anything is measured. A single job
 * runs in this process and several run in worker processes, but both deliver through the same
 * ReportHandler. An album goes through the files once for their gating blocks and, unless it is
 * refused, a second time to write tags or copies.
 */
#include "MeasureCommand.h"

#include "ExitStatus.h"
#include "JobPlan.h"
#include "correcting/AlbumGain.h"
#include "reporting/ResultFormatter.h"
#include "signals/ReferenceProgrammeReader.h"
#include "workers/WorkerPool.h"

#include <cmath>
#include <ostream>

namespace
{
    AlbumGain::Track trackOf (const FileReport::AlbumShare& share)
    {
        return { share.blockEnergies, share.truePeakMaxDbtp };
    }

    /** How long a worker may take for a file before it counts as hung: far more
        than reading, measuring, correcting and measuring again take, even on a
        loaded machine, and bounded by the file's real size, whatever its header
        claims. */
    double timeLimitFor (const juce::File& file)
    {
        // A file of 600 MiB gets 120 + 2 * 600 = 1320 seconds; a file whose size reads as 0 still
        // gets the full 120.
        constexpr double baseSeconds = 120.0;
        constexpr double secondsPerMebibyte = 2.0;
        return baseSeconds + secondsPerMebibyte * (double) file.getSize() / (1024.0 * 1024.0);
    }
}

MeasureCommand::MeasureCommand (std::ostream& outputStream, std::ostream& errorStream, bool showProgressLine)
    : output (outputStream),
      errors (errorStream),
      runOutput (outputStream, errorStream, showProgressLine)
{
}

int MeasureCommand::run (const MeasureArguments& arguments)
{
    // The index is dropped: a report is printed when the handler is called, so the order of the
    // calls is the order of the output.
    const auto emit = [this] (int, const FileReport& report) { runOutput.emit (report); };

    if (arguments.inputs.empty())
    {
        errors << "No file given: measuring the " << ReferenceProgrammeReader::getDescription() << "." << std::endl;
        // The job's input stays empty, and measureHere takes the empty name as the sign to show
        // the reference programme's description.
        measureHere (arguments, { Job { {}, arguments.outputFilesFor (0, 1) } }, emit);
        return runOutput.finish (arguments);
    }

    const JobPlan plan (arguments);

    for (const auto& refusal : plan.getRefusals())
        errors << "zevo-measure: --normalize: " << refusal << std::endl;

    // Returning without finish means that a refused run writes neither the CSV file nor the HTML
    // report, so those of an earlier run stay as they are.
    if (! plan.getRefusals().isEmpty())
        return ExitStatus::usageError;

    // A folder without audio raises the exit status but does not stop the run; the other jobs are
    // still measured.
    for (const auto& folder : plan.getFoldersWithoutAudio())
    {
        errors << folder << ": no audio files in this folder" << std::endl;
        runOutput.noteStatus (ExitStatus::fileNotMeasured);
    }

    if (arguments.album)
        return runAlbum (arguments, plan.getJobs());

    measureAll (arguments, plan.getJobs(), emit);
    return runOutput.finish (arguments);
}

void MeasureCommand::measureAll (const MeasureArguments& arguments, const std::vector<Job>& jobs, const ReportHandler& onReport)
{
    // Several files are measured in worker processes even one at a time, so
    // that a reader that crashes on one file cannot end the run.
    if (jobs.size() > 1)
        measureInWorkers (arguments, jobs, onReport);
    else
        measureHere (arguments, jobs, onReport);
}

std::vector<FileReport> MeasureCommand::collectReports (const MeasureArguments& arguments, const std::vector<Job>& jobs)
{
    // The reports are held back instead of printed, because what happens to an album depends on
    // all of them. The handler is called in the order of the jobs, so reports[i] belongs to
    // jobs[i], which runAlbum relies on to name the files that failed.
    std::vector<FileReport> reports;
    measureAll (arguments, jobs, [&] (int, const FileReport& report)
    {
        runOutput.clearProgress();
        reports.push_back (report);
    });
    return reports;
}

int MeasureCommand::runAlbum (const MeasureArguments& arguments, const std::vector<Job>& jobs)
{
    // First every file is measured as it is: the album's gain needs them all.
    auto measuring = arguments;
    // The folder, the tag flag and the outputs of the jobs are all cleared, in copies, so that the
    // first pass asks for no copy and no tag while the second still has the full request. With
    // quiet set, endFolder prints no summary line for this pass.
    measuring.normalizeFolder.clear();
    measuring.tag = false;
    measuring.quiet = true;
    auto originals = jobs;
    for (auto& job : originals)
        job.outputs = {};

    const auto reports = collectReports (measuring, originals);
    std::vector<AlbumGain::Track> tracks;
    juce::StringArray notMeasured;

    // A report without an albumShare stands for a file that was not measured. One is enough to
    // stop the album, since its loudness would then describe only some of the files.
    for (size_t i = 0; i < reports.size(); ++i)
        if (reports[i].albumShare)
            tracks.push_back (trackOf (*reports[i].albumShare));
        else
            notMeasured.add (jobs[i].input.name);

    const auto album = AlbumGain::readingsOf (tracks);

    // A tagging run that fails this test has either an unmeasured file or no finite loudness. Both
    // leave the gain below empty, so it ends in refuseAlbum and never in writeAlbumCopies.
    if (notMeasured.isEmpty() && arguments.tagsAlbum() && std::isfinite (album.integratedLufs))
    {
        tagAlbum (arguments, jobs, album);
        return runOutput.finish (arguments);
    }

    const auto gain = notMeasured.isEmpty() && arguments.delivery ? AlbumGain::toReach (*arguments.delivery, tracks) : std::nullopt;

    if (! gain)
    {
        refuseAlbum (arguments, reports, notMeasured);
        return runOutput.finish (arguments);
    }

    // The last field, the readings of the copies, is empty here; writeAlbumCopies fills it once
    // the copies are measured.
    writeAlbumCopies (arguments, jobs, { (int) tracks.size(), AlbumGain::readingsOf (tracks), *gain, std::nullopt });
    return runOutput.finish (arguments);
}

void MeasureCommand::refuseAlbum (const MeasureArguments& arguments, const std::vector<FileReport>& reports,
                                  const juce::StringArray& notMeasured)
{
    // These are the reports of the first pass. No second pass follows a refusal, so without this
    // loop the readings of the files would never be printed.
    for (const auto& report : reports)
        runOutput.emit (report);

    const auto refusal = juce::String (arguments.tagsAlbum() ? "--album: no file tagged: " : "--album: no copy written: ")
                         + (notMeasured.isEmpty() ? juce::String ("the album has no integrated loudness: too quiet or too short")
                                                  : "the album's loudness needs every file, and these could not be measured: "
                                                        + notMeasured.joinIntoString (", "));
    errors << "zevo-measure: " << refusal << std::endl;
    runOutput.noteAlbum (refusal);
    runOutput.noteStatus (ExitStatus::fileNotMeasured);
}

void MeasureCommand::tagAlbum (const MeasureArguments& arguments, const std::vector<Job>& jobs, const MeterSnapshot& album)
{
    // The album's readings travel in a copy of the arguments, so that every job of the second pass
    // is given the same values.
    auto tagging = arguments;
    tagging.albumReadings = album;

    for (const auto& report : collectReports (tagging, jobs))
        runOutput.emit (report);

    // The numbers are formatted once and used for both forms, so JSON and text cannot differ. The
    // text line also goes to the HTML report, even when JSON was printed.
    const auto files = juce::String ((int) jobs.size());
    const auto lufs = ResultFormatter::jsonNumber (album.integratedLufs, 2);
    const auto truePeak = ResultFormatter::jsonNumber (album.truePeakMaxDbtp, 2);
    const auto line = "Album: " + files + " files, " + lufs + " LUFS, true peak " + truePeak + " dBTP";
    output << (arguments.json ? "{\"album\":{\"files\":" + files + ",\"integratedLufs\":" + lufs + ",\"truePeakMaxDbtp\":" + truePeak + "}}"
                              : line) << "\n" << std::flush;
    runOutput.noteAlbum (line);
}

void MeasureCommand::writeAlbumCopies (const MeasureArguments& arguments, const std::vector<Job>& jobs, AlbumFormatter::Album album)
{
    // One gain for all files keeps the differences in loudness between them: with -3 dB, files at
    // -10 and -14 LUFS end at about -13 and -17.
    auto correcting = arguments;
    correcting.albumGainDb = album.gain.gainDb;
    const auto copies = collectReports (correcting, jobs);
    std::vector<AlbumGain::Track> copyTracks;

    for (const auto& report : copies)
    {
        runOutput.emit (report);
        if (report.albumShare)
            copyTracks.push_back (trackOf (*report.albumShare));
    }

    // The copies are read as an album only if each of them has its share; readings of a part would
    // not be comparable with those of the originals. Otherwise the field stays empty.
    if (copyTracks.size() == copies.size())
        album.copies = AlbumGain::readingsOf (copyTracks);

    const AlbumFormatter formatter (*arguments.delivery);
    output << (arguments.json ? formatter.toJson (album) : formatter.toTable (album)) << "\n" << std::flush;
    runOutput.noteAlbum (formatter.toTable (album));

    // The status of each copy was already noted by emit; this adds the verdict on the album as a
    // whole, which can fail on its own.
    if (! formatter.judge (album).compliant)
        runOutput.noteStatus (ExitStatus::verdictFailed);
}

void MeasureCommand::measureHere (const MeasureArguments& arguments, const std::vector<Job>& jobs, const ReportHandler& onReport)
{
    const JobRunner runner (arguments);

    for (size_t i = 0; i < jobs.size(); ++i)
    {
        const auto& job = jobs[i];
        runOutput.startFile (job.input.name.isEmpty() ? ReferenceProgrammeReader::getDescription() : job.input.name);
        const auto report = runner.run (job, [this] (double seconds, double fraction) { runOutput.showFileProgress (seconds, fraction); });
        runOutput.clearProgress();
        onReport ((int) i, report);
    }
}

void MeasureCommand::measureInWorkers (const MeasureArguments& arguments, const std::vector<Job>& jobs, const ReportHandler& onReport)
{
    // The files are only looked at, never opened, here: opening one is the
    // workers' job, so that a file that hangs or crashes its reader is theirs.
    juce::Array<juce::int64> fileBytes;
    // Counted in UTF-8 bytes, so "é" counts as 2. A worker is handed one job at a time and could
    // not find the longest name itself, so it gets it with its arguments.
    int longestName = 0;
    for (const auto& job : jobs)
    {
        fileBytes.add (job.input.location.getSize());
        longestName = juce::jmax (longestName, (int) job.input.name.getNumBytesAsUTF8());
    }

    // Must come before the pool runs: fileDone and endFolder use the folder progress that is
    // created here.
    runOutput.startFolder (fileBytes, arguments.delivery.has_value());
    // This runner measures nothing; it only makes the reports of jobs whose worker failed.
    const JobRunner runner (arguments);

    // The measurement engine is serialised across the whole process, so files
    // run in parallel only in processes of their own; each worker measures
    // one file after another and writes their outputs.
    const WorkerPool pool ("/proc/self/exe", arguments.workerArguments (longestName), arguments.jobs);
    pool.run ((int) jobs.size(),
              [&] (int index)
              {
                  const auto& job = jobs[(size_t) index];
                  return WorkerPool::Task { job.toJson(), timeLimitFor (job.input.location) };
              },
              [&] (int index, const juce::String& answer, const juce::String& failure)
              {
                  const auto& job = jobs[(size_t) index];
                  // The answer is parsed only if the worker reported no failure, and one that
                  // cannot be parsed counts as a failure too. Each result thus becomes exactly one
                  // report, which keeps the reports of collectReports in step with the jobs.
                  const auto parsed = failure.isEmpty() ? FileReport::fromJson (answer) : std::nullopt;
                  const auto report = parsed ? *parsed : runner.failed (job, failure.isEmpty() ? "gave no readings" : failure);
                  // The report goes first, as its handler erases the progress line; fileDone then
                  // draws the line again below the printed text.
                  onReport (index, report);
                  runOutput.fileDone (index, report);
              });

    runOutput.endFolder (arguments.quiet);
}
