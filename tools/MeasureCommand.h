#pragma once

#include "FileReport.h"
#include "FolderProgress.h"
#include "MeasureArguments.h"
#include "MeasurementResult.h"

#include <iosfwd>
#include <optional>

/** Runs zevo-measure for parsed arguments: measures every file, in worker
    processes when several are measured at a time, prints the results in the
    order of the files and writes the history and summary files. */
class MeasureCommand
{
public:
    enum ExitStatus
    {
        allMeasured = 0,
        fileNotMeasured = 1,
        usageError = 2,
        analysisFailed = 3,
        verdictFailed = 4
    };

    /** The status that wins when files end differently: a failed analysis, then
        an unreadable file, then a failed verdict. */
    static int moreSerious (int status, int other);

    MeasureCommand (std::ostream& output, std::ostream& errors, bool showProgress);

    /** Returns the exit status: the most serious of the outcomes of all files. */
    int run (const MeasureArguments&);

private:
    void measureFiles (const MeasureArguments&, const juce::StringArray& files);
    void measureInWorkers (const MeasureArguments&, const juce::StringArray& files);
    FileReport measure (const MeasureArguments&, const juce::String& file, const MeasureArguments::OutputFiles&);
    FileReport reportOn (const MeasureArguments&, const MeasurementResult&, const MeasureArguments::OutputFiles&) const;
    static FileReport workerFailure (const MeasureArguments&, const juce::String& file, const juce::String& failure);
    static bool writeHistory (const juce::String& historyFile, const MeasurementResult&, FileReport&);
    static bool writePicture (const juce::String& pictureFile, int width, const MeasurementResult&, FileReport&);
    void emit (const FileReport&);
    int finish (const MeasureArguments&);
    void showProgress (const juce::String& name, double fraction);
    void showFolderProgress (double startMs);
    void clearProgress();

    std::ostream& output;
    std::ostream& errors;
    bool progressEnabled;
    int shownPercent = -1;
    bool progressShown = false;
    std::optional<FolderProgress> folderProgress;
    double renderStartMs = 0.0;
    int status = allMeasured;
    juce::StringArray csvRows;
};
