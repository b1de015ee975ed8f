#pragma once

#include "reporting/FileReport.h"

#include <juce_core/juce_core.h>

/** How far a run over several files has come: the files and the share of their
    audio done (by the files' sizes, which are known without opening them), and
    how they ended. Says it as a progress line while the run goes on and as one
    summary line at its end. */
class FolderProgress
{
public:
    /** The size of each file in bytes; withTarget counts passes and failures
        instead of measurements. */
    FolderProgress (juce::Array<juce::int64> fileBytes, bool withTarget);

    /** File number index ended as its report says. */
    void fileDone (int index, const FileReport&);

    /** "37/240 files · 21 % · about 3 min left · 35 PASS 2 FAIL". */
    juce::String progressLine (double elapsedSeconds) const;

    /** "240 files, 4 h 12 min of audio in 2 min 31 s: 231 PASS, 7 FAIL, 2 not readable or damaged",
        with the files tagged, not tagged and skipped as already tagged where there are any. */
    juce::String summaryLine (double elapsedSeconds) const;

    /** "4 h 12 min", "2 min 31 s", "12 s", "0.4 s". */
    static juce::String formatSpan (double seconds);

private:
    double shareDone() const;
    juce::String timeLeft (double elapsedSeconds) const;
    juce::StringArray outcomeCounts (bool all) const;

    juce::Array<juce::int64> bytes;
    juce::int64 totalBytes = 0;
    juce::int64 bytesDone = 0;
    double audioSecondsDone = 0.0;
    int filesDone = 0;
    bool withTarget;
    int measured = 0, failed = 0, notMeasured = 0, analysisErrors = 0;
    int tagged = 0, notTagged = 0, skipped = 0;
};
