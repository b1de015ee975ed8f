#pragma once

#include "MeasureArguments.h"
#include "MeasurementResult.h"

#include <iosfwd>

/** Runs zevo-measure for parsed arguments: measures every file in turn,
    prints the results and writes the history files. */
class MeasureCommand
{
public:
    enum ExitStatus
    {
        allMeasured = 0,
        fileNotMeasured = 1,
        usageError = 2,
        analysisFailed = 3
    };

    MeasureCommand (std::ostream& output, std::ostream& errors, bool showProgress);

    /** Returns the exit status: the more serious of the outcomes of all files
        (an analysis failure before an unreadable file). */
    int run (const MeasureArguments&);

private:
    MeasurementResult measure (const MeasureArguments&, const juce::String& file);
    void report (const MeasureArguments&, const MeasurementResult&);
    bool writeHistory (const MeasureArguments&, const MeasurementResult&, int fileNumber);
    bool writePicture (const MeasureArguments&, const MeasurementResult&, int fileNumber);
    void showProgress (const juce::String& name, double fraction);
    void clearProgress();

    std::ostream& output;
    std::ostream& errors;
    bool progressEnabled;
    int shownPercent = -1;
    double renderStartMs = 0.0;
};
