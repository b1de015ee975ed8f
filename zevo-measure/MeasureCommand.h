#pragma once

#include "correcting/FileCorrection.h"
#include "reporting/FileReport.h"
#include "folder/FolderProgress.h"
#include "MeasureArguments.h"
#include "measuring/ExitStatus.h"
#include "measuring/MeasurementResult.h"

#include <iosfwd>
#include <optional>
#include <vector>

/** Runs zevo-measure for parsed arguments: measures every file, in worker
    processes when several are measured at a time, prints the results in the
    order of the files and writes the history and summary files. */
class MeasureCommand
{
public:
    MeasureCommand (std::ostream& output, std::ostream& errors, bool showProgress);

    /** Returns the exit status: the most serious of the outcomes of all files. */
    int run (const MeasureArguments&);

private:
    /** One file to measure and where its outputs go. */
    struct Job
    {
        juce::String file;
        MeasureArguments::OutputFiles outputs;
    };

    /** The files of this run's shard, or nothing when the corrected copies
        cannot be written safely (the reasons are printed). */
    std::optional<std::vector<Job>> planJobs (const MeasureArguments&);
    void measureFiles (const MeasureArguments&, const std::vector<Job>&);
    void measureInWorkers (const MeasureArguments&, const std::vector<Job>&);
    FileReport measure (const MeasureArguments&, const juce::String& file, const MeasureArguments::OutputFiles&);
    FileReport reportOn (const MeasureArguments&, const MeasurementResult&, const FileCorrection*,
                         const MeasureArguments::OutputFiles&) const;
    static juce::String csvRowFor (const MeasureArguments&, const MeasurementResult&, const FileCorrection*);
    static FileReport workerFailure (const MeasureArguments&, const juce::String& file, const juce::String& failure);
    static bool writeHistory (const juce::String& historyFile, const MeasurementResult&, FileReport&);
    static bool writePicture (const juce::String& pictureFile, int width, const DeliveryTarget*, const MeasurementResult&, FileReport&);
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
    int status = ExitStatus::allMeasured;
    juce::StringArray csvRows;
};
