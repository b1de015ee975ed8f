#pragma once

#include "MeasurementPass.h"
#include "handoff/HandOff.h"
#include "meter/HistoryRing.h"
#include "meter/SharedReadings.h"
#include "meter/SharedStatus.h"

#include <juce_core/juce_core.h>

#include <cstdint>

/** The analysis thread, "ZEVO loudness analysis": drains the hand-off's ring,
    measures the audio, publishes a reading at every 100 ms of audio together
    with one history point, and carries out resets, play starts, the offline
    callback's flushes and pauses. It is the only writer of the readings, the
    history and the invalid-sample count while it runs. */
class AnalysisWorker : private juce::Thread
{
public:
    AnalysisWorker (HandOff&, SharedStatus&, HistoryRing&, SharedReadings&);

    /** Stops the thread. */
    ~AnalysisWorker() override;

    /** The format of the next measurement, the channels in the order of the
        speakers' channel set; starts the count of analysed frames from 0.
        Only while the thread is stopped. */
    void prepare (double sampleRate, const SpeakerLayout& speakers);

    /** Activates the hand-off and starts the thread on the prepared format;
        false, with the hand-off inactive, when the thread cannot start. */
    bool start();

    /** Deactivates the hand-off and waits, without a time-out, until the
        thread has drained the ring, published a final reading and ended.
        Harmless when it is not running. */
    void stop();

    using juce::Thread::getThreadName;
    using juce::Thread::isThreadRunning;

    double getSampleRate() const noexcept { return sampleRate; }

    /** Frames measured since the measurement started. */
    std::uint64_t getFramesAnalysed() const noexcept { return measuring.getFramesAnalysed(); }

private:
    /** What one run of the thread keeps between blocks besides the measurement. */
    struct Pass;

    void run() override;

    void startMeasurement (Pass&);
    void followReset (Pass&);
    void restartMeasurement (Pass&);
    bool analyseNextBlock (Pass&);
    void showHeldBlock (Pass&, const AudioBlock&);
    void answerFlushOrPause();

    HandOff& handOff;
    SharedStatus& status;
    HistoryRing& history;
    SharedReadings& readings;

    // Written only by prepare, while the thread is stopped.
    double sampleRate = 48000.0;
    SpeakerLayout speakers = SpeakerLayout::of (juce::AudioChannelSet::stereo());

    // Used by the thread alone while it runs.
    MeasurementPass measuring { status, history, readings };
};
