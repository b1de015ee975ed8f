#pragma once

#include "JobRunner.h"
#include "RunOutput.h"
#include "reporting/AlbumFormatter.h"

#include <functional>
#include <iosfwd>
#include <vector>

/** Runs zevo-measure for parsed arguments: plans the jobs, measures every
    file, in worker processes when there are several, and has the reports
    written in the order of the files; an album is measured twice, as it is
    and then corrected with its one gain or tagged with its readings. */
class MeasureCommand
{
public:
    MeasureCommand (std::ostream& output, std::ostream& errors, bool showProgress);

    /** Returns the exit status: the most serious of the outcomes of all files. */
    int run (const MeasureArguments&);

private:
    /** Takes the report of job number index, in the order of the jobs. */
    using ReportHandler = std::function<void (int index, const FileReport&)>;

    int runAlbum (const MeasureArguments&, const std::vector<Job>&);
    void refuseAlbum (const MeasureArguments&, const std::vector<FileReport>& reports, const juce::StringArray& notMeasured);
    void tagAlbum (const MeasureArguments&, const std::vector<Job>&, const MeterSnapshot& album);
    void writeAlbumCopies (const MeasureArguments&, const std::vector<Job>&, AlbumFormatter::Album);
    std::vector<FileReport> collectReports (const MeasureArguments&, const std::vector<Job>&);
    void measureAll (const MeasureArguments&, const std::vector<Job>&, const ReportHandler&);
    void measureHere (const MeasureArguments&, const std::vector<Job>&, const ReportHandler&);
    void measureInWorkers (const MeasureArguments&, const std::vector<Job>&, const ReportHandler&);

    std::ostream& output;
    std::ostream& errors;
    RunOutput runOutput;
};
