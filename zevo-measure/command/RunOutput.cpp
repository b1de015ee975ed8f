/*
 * Prints reports as they arrive and gathers from them what the end of the run needs: CSV rows,
 * page entries and the most serious status. Progress is one line on the error stream, redrawn in
 * place and erased before other text. For a single file it goes through startFile,
 * showFileProgress and clearProgress, for a folder through startFolder, fileDone and endFolder, in
 * that order. The call to finish comes last, since it writes out what was gathered.
 */
#include "RunOutput.h"

#include "ExitStatus.h"
#include "ToolVersion.h"
#include "reporting/HtmlReport.h"
#include "reporting/CorrectionFormatter.h"
#include "reporting/ResultFormatter.h"

#include <ostream>

namespace
{
    // Renders shorter than this finish before a progress line would help.
    constexpr double progressDelayMs = 1000.0;

    double nowMs()
    {
        // Good for intervals only: the counter does not follow the wall clock, so setting the
        // clock during a run does not upset the times.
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
    // A file passed over by --skip-tagged has no row.
    if (report.csvRow.isNotEmpty())
        csvRows.add (report.csvRow);
    if (report.pageEntry)
        pageEntries.push_back (*report.pageEntry);
    noteStatus (report.status);
}

void RunOutput::noteStatus (int other)
{
    status = ExitStatus::moreSerious (status, other);
}

void RunOutput::startFile (const juce::String& name)
{
    fileName = name;
    // No percentage or number of seconds is -1, so the first value counts as new even if it is 0.
    shownProgress = -1;
    fileStartMs = nowMs();
}

void RunOutput::showFileProgress (double seconds, double fraction)
{
    // A stream of unknown length (standard input) shows the audio measured so far.
    const bool lengthKnown = fraction >= 0.0;
    // Cut to whole numbers so that the line is rewritten only when its text changes: 0.427 shows
    // 42%, and 0.429 after it writes nothing.
    const int shown = lengthKnown ? (int) (fraction * 100.0) : (int) seconds;
    if (! progressEnabled || shown == shownProgress || nowMs() - fileStartMs < progressDelayMs)
        return;

    shownProgress = shown;
    progressShown = true;
    errors << "\r" << fileName << ": " << shown << (lengthKnown ? "%" : " s measured") << std::flush;
}

void RunOutput::clearProgress()
{
    // The carriage return goes to the start of the line and the escape sequence erases to its end.
    // They are written only if a line was shown, so an error stream without progress gets no
    // control characters.
    if (progressShown)
        errors << "\r\033[K" << std::flush;

    progressShown = false;
}

void RunOutput::startFolder (const juce::Array<juce::int64>& fileBytes, bool judged)
{
    folderStartMs = nowMs();
    // Replaces the progress of an earlier pass, so the second pass over an album counts from the
    // start again, with its own start time.
    folderProgress.emplace (fileBytes, judged);
    showFolderProgress();
}

void RunOutput::fileDone (int index, const FileReport& report)
{
    folderProgress->fileDone (index, report);
    showFolderProgress();
}

void RunOutput::endFolder (bool quiet)
{
    clearProgress();
    // Depends on quiet alone: the summary is printed even when the progress line is switched off.
    if (! quiet)
        errors << folderProgress->summaryLine ((nowMs() - folderStartMs) / 1000.0) << std::endl;
}

void RunOutput::showFolderProgress()
{
    if (! progressEnabled)
        return;

    progressShown = true;
    // Erasing after the text removes what is left of a longer line drawn before, without blanking
    // the line first.
    errors << "\r" << folderProgress->progressLine ((nowMs() - folderStartMs) / 1000.0) << "\033[K" << std::flush;
}

void RunOutput::noteAlbum (const juce::String& albumText)
{
    album = albumText;
}

int RunOutput::finish (const MeasureArguments& arguments)
{
    // The status is read after both writers, because either of them raises it when its file cannot
    // be written.
    writeCsv (arguments);
    writeReport (arguments);
    return status;
}

void RunOutput::writeReport (const MeasureArguments& arguments)
{
    if (! arguments.writesReport())
        return;

    HtmlReport::Header header;
    header.written = juce::Time::getCurrentTime();
    header.versions = ToolVersion::describe();
    header.album = album;

    if (arguments.delivery)
    {
        // The header only points at the target; the arguments outlive the page, which is written
        // before this method returns.
        header.delivery = &*arguments.delivery;
        if (const auto* profile = arguments.profiles.find (arguments.delivery->profileName))
            header.profileSource = profile->source;
    }

    if (arguments.shard.count > 1)
        header.share = "share " + juce::String (arguments.shard.index) + " of " + juce::String (arguments.shard.count);

    HtmlReport page (header);
    for (const auto& entry : pageEntries)
        page.add (entry);

    // Written to a temporary file and renamed, only once every file is measured.
    if (! page.write (arguments.reportFile))
    {
        errors << arguments.reportFile.getFullPathName() << ": cannot write the report" << std::endl;
        noteStatus (ExitStatus::fileNotMeasured);
    }
}

void RunOutput::writeCsv (const MeasureArguments& arguments)
{
    if (arguments.csvPath.isEmpty())
        return;

    // Written to a temporary file and renamed, only once every file is measured.
    const auto header = ResultFormatter::csvHeader() + (arguments.correctsFiles() ? "," + CorrectionFormatter::csvHeader() : juce::String());
    // Without rows the file holds the header line alone, with no empty line after it.
    const auto csv = header + "\n" + (csvRows.isEmpty() ? juce::String() : csvRows.joinIntoString ("\n") + "\n");

    // The flags ask for UTF-8 without a byte order mark, and the last argument for plain line
    // feeds, where JUCE would otherwise write CR LF.
    if (! arguments.csvFile.replaceWithText (csv, false, false, "\n"))
    {
        errors << arguments.csvFile.getFullPathName() << ": cannot write the CSV file" << std::endl;
        noteStatus (ExitStatus::fileNotMeasured);
    }
}
