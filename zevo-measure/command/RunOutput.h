#pragma once

#include "FolderProgress.h"
#include "MeasureArguments.h"
#include "reporting/FileReport.h"

#include <vector>

#include <iosfwd>
#include <optional>

/** What a run writes as it goes: each file's report on the output and error
    streams, in the order of the files, and the progress line between them on
    a terminal; at its end the CSV summary. Keeps the run's exit status, the
    most serious of all. */
class RunOutput
{
public:
    RunOutput (std::ostream& output, std::ostream& errors, bool showProgress);

    /** Prints the report and takes its CSV row and status. */
    void emit (const FileReport&);

    /** A run that also ends with this status, whatever its files gave. */
    void noteStatus (int status);

    /** The progress line of one file being measured: the percentage, or the
        seconds measured for a stream of unknown length (a negative fraction);
        shown only once the file has taken a while. */
    void startFile (const juce::String& name);
    void showFileProgress (double seconds, double fraction);
    void clearProgress();

    /** The progress line of a run over several files, by their sizes in bytes,
        and its summary line, unless quiet. */
    void startFolder (const juce::Array<juce::int64>& fileBytes, bool judged);
    void fileDone (int index, const FileReport&);
    void endFolder (bool quiet);

    /** What --album says of the files taken together, for the HTML report. */
    void noteAlbum (const juce::String& albumText);

    /** Writes the CSV summary and the HTML report, if asked for, once every
        file is measured, and gives the run's exit status. */
    int finish (const MeasureArguments&);

private:
    void showFolderProgress();
    void writeCsv (const MeasureArguments&);
    void writeReport (const MeasureArguments&);

    std::ostream& output;
    std::ostream& errors;
    bool progressEnabled;
    bool progressShown = false;
    juce::String fileName;
    int shownProgress = -1;
    double fileStartMs = 0.0;
    std::optional<FolderProgress> folderProgress;
    double folderStartMs = 0.0;
    int status = 0;
    juce::StringArray csvRows;
    std::vector<FileReport::PageEntry> pageEntries;
    juce::String album;
};
