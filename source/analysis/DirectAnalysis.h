#pragma once

#include "MeasurementPass.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** Measures audio on the thread that hands it over, with no hand-off and no
    thread of its own: for a program that reads a programme and measures it,
    as a zevo-measure worker does, one file after another, each on one core.
    For the same audio in the same blocks its readings, history and status
    are those of the processor rendering offline (nothing is ever dropped). */
class DirectAnalysis
{
public:
    /** Starts a measurement of this format from zero; false, with the analysis
        marked failed, when the format cannot be measured. */
    bool prepare (double sampleRate, const SpeakerLayout& speakers);

    /** Measures the prepared channels of the buffer, in the order of their
        layout's channel set. Nothing once the analysis has failed. */
    void process (const juce::AudioBuffer<float>&);

    /** Publishes the final reading, as stopping the processor does. */
    void finish();

    MeterSnapshot getSnapshot() const { return readings.get(); }
    LoudnessRangeBounds getRangeBounds() const { return readings.getRangeBounds(); }
    const SharedStatus& getStatus() const noexcept { return status; }
    const HistoryRing& getHistory() const noexcept { return history; }

private:
    SharedStatus status;
    HistoryRing history;
    SharedReadings readings;
    MeasurementPass measuring { status, history, readings };
    int numChannels = 0;
    bool measuringStarted = false;
};
