#pragma once

#include "LoudnessAnalyzer.h"
#include "handoff/AudioBlock.h"
#include "meter/HistoryRing.h"
#include "meter/SharedReadings.h"
#include "meter/SharedStatus.h"

#include <atomic>
#include <cstdint>

/** One measurement from its first frame: takes interleaved frames, measures
    non-finite samples as 0 and counts them, feeds the analyzer in pieces that
    never cross a 100 ms step, and at each step publishes a reading and appends
    one history point. The analysis worker runs it on the blocks it drains;
    DirectAnalysis runs it on the thread that reads the audio. */
class MeasurementPass
{
public:
    MeasurementPass (SharedStatus&, HistoryRing&, SharedReadings&);

    /** Starts from zero on this format, the channels in the order of the
        speakers' channel set; the analysis is marked failed when the analyzer
        cannot be prepared for it, and cleared as failed otherwise. */
    void start (double sampleRate, const SpeakerLayout& speakers);

    /** Measures up to AudioBlock::maxFrames interleaved frames of the started
        format, piece by piece while keepGoing() holds and the analysis has not failed. */
    template <typename KeepGoing>
    void measure (const float* interleaved, int numFrames, KeepGoing&& keepGoing)
    {
        status.addInvalidSamples ((std::uint64_t) copyFinite (interleaved, numFrames));
        measureWork (numFrames, keepGoing);
    }

    /** The same for up to AudioBlock::maxFrames frames of separate channels,
        in the order of their channel set: interleaved as they are copied. */
    void measureChannels (const float* const* channels, int numFrames)
    {
        status.addInvalidSamples ((std::uint64_t) interleaveFinite (channels, numFrames));
        measureWork (numFrames, [] { return true; });
    }

    /** The frames with each non-finite sample replaced by 0, in the pass's own
        buffer until the next call. */
    const float* finiteCopyOf (const float* interleaved, int numFrames);

    /** Whether audio was measured since the last reading published. */
    bool hasUnpublishedAudio() const noexcept { return dirty; }

    /** Publishes a reading of the interval still open, when anything was measured. */
    void publishProvisionalReading();

    /** Publishes the closing reading, when anything was measured, and lets the engine go. */
    void finish();

    /** Frames measured since the measurement started. */
    std::uint64_t getFramesAnalysed() const noexcept { return framesAnalysed; }

    /** The frame at which the index-th 100 ms step ends, from 1. */
    static std::uint64_t stepEndFrame (double sampleRate, std::uint64_t index);

private:
    template <typename KeepGoing>
    void measureWork (int numFrames, KeepGoing&& keepGoing)
    {
        for (int pos = 0; pos < numFrames && keepGoing() && ! status.hasAnalysisFailed();)
            pos += measurePiece (work + pos * numChannels, numFrames - pos);
    }

    /** Copies into the pass's buffer, which may be where the frames already are; how many it replaced. */
    int copyFinite (const float* interleaved, int numFrames);
    int interleaveFinite (const float* const* channels, int numFrames);
    int measurePiece (const float* frames, int available);
    void completeStep();

    SharedStatus& status;
    HistoryRing& history;
    SharedReadings& readings;

    double sampleRate = 48000.0;
    int numChannels = 2;
    LoudnessAnalyzer analyzer;
    std::uint64_t stepIndex = 1;
    std::uint64_t stepTarget = 0;
    bool dirty = false;
    std::atomic<std::uint64_t> framesAnalysed { 0 };
    float work[AudioBlock::maxFrames * MeterSnapshot::maxChannels] {};
};
