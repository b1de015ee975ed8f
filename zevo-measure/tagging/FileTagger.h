#pragma once

#include "measuring/MeasurementResult.h"

/** Writes a measured file's readings into it: a bext chunk for WAVE files
    (RIFF, RF64, BW64) and the gain tags players read. The file is written
    anew beside itself and takes its place, with its permissions, only once
    complete and holding the audio that was measured, sample for sample;
    otherwise it is left as it was. */
class FileTagger
{
public:
    struct Outcome
    {
        /** What was written: "bext", "ReplayGain 2.0", "R128". */
        juce::StringArray written;
        /** Why the file was left as it was; empty when it was tagged. */
        juce::String notTagged;
    };

    /** Tags the file with the readings of its audioStream-th audio stream and,
        where given, its album's integrated loudness and true peak. */
    static Outcome tag (const juce::File&, const MeasurementResult& readings, int audioStream,
                        const std::optional<MeterSnapshot>& album = std::nullopt);

private:
    static juce::String reasonNotToTag (const juce::File&, const MeasurementResult&);
    static bool isReadOnly (const juce::File&);
};
