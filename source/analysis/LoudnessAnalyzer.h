#pragma once

#include "IntegratedLoudness.h"
#include "IntervalLevels.h"
#include "LoudnessRangeHistogram.h"
#include "SpeakerLayout.h"
#include "TenMillisecondEnergies.h"
#include "TruePeakMeter.h"
#include "meter/LoudnessRangeBounds.h"
#include "meter/MeterSnapshot.h"

#include <ebur128.h>

#include <cstdint>
#include <mutex>

/** Serialises every call into libebur128 across all plug-in instances of the
    process: the library's initialisation rewrites tables its states share. */
extern std::mutex engineMutex;

/** Wraps one libebur128 state and turns it into MeterSnapshot records.
    Fed interleaved float frames of up to 16 channels, each at a known speaker
    position (mono, stereo, 5.x, 7.x, the immersive beds, ...); each channel is
    weighted by the position of its speaker. The
    true peak is measured beside the engine, with the engine's own
    oversampling filter. */
class LoudnessAnalyzer
{
public:
    LoudnessAnalyzer() = default;
    ~LoudnessAnalyzer();
    LoudnessAnalyzer (const LoudnessAnalyzer&) = delete;
    LoudnessAnalyzer& operator= (const LoudnessAnalyzer&) = delete;

    /** Starts a measurement from zero. False for a sample rate the meter does
        not measure (MeasurableFormat), a speaker without a known position,
        or an engine that cannot be created. The channels may come in
        any order. */
    bool prepare (double rate, const SpeakerLayout& speakers);

    /** The same for JUCE's usual layout of that many channels (6: 5.1, 8: 7.1). */
    bool prepare (double rate, int channelCount);

    /** Feeds count interleaved frames. False without a state, for a negative
        count, or when the engine does not take the frames. */
    bool addFrames (const float* frames, int count);

    /** A committing measurement closes the current interval, a provisional one
        leaves it open. Between 10 ms boundaries a provisional measurement gives
        the momentary and short-term loudness of the last boundary; everything
        else covers every frame fed. */
    void measure (MeterSnapshot& out, bool commit);

    /** The ends of the loudness range that measure() reports, as of the audio fed so far. */
    LoudnessRangeBounds getRangeBounds() const;

    void release();

private:
    std::uint64_t boundaryFrame (std::uint64_t index) const;
    std::uint64_t thresholdFrame (double seconds) const;
    bool feedEngine (const float* frames, int count);
    void recordPieceEnergy();
    void sampleWindowsAtBoundary();
    bool readMomentary (double& lufs) const;
    bool readShortTerm (double& lufs) const;
    bool readsPieceEnergies (int windowPieces) const;
    void readWindows (MeterSnapshot& r) const;
    void repeatWindowsOfLastBoundary (MeterSnapshot& r) const;
    void readIntegratedAndRange (MeterSnapshot& r) const;
    void readPeaksAndLevels (MeterSnapshot& r) const;
    double truePeakOf (unsigned int channel) const;
    void destroyEngineState();
    bool placeChannels (const SpeakerLayout&);

    ebur128_state* engineState = nullptr;
    unsigned int channels = 2;
    double sampleRate = 48000.0;
    std::uint64_t framesTotal = 0;
    std::uint64_t boundaryIndex = 1;
    std::uint64_t nextBoundaryFrame = 0;
    MeterSnapshot committed;
    IntervalLevels levels;
    LoudnessRangeHistogram rangeHistogram;
    IntegratedLoudness integratedLoudness;
    bool usesPieceEnergies = false;
    std::uint64_t lastBoundaryFrame = 0;
    TenMillisecondEnergies pieceEnergies;
    TruePeakMeter truePeaks;

    // The momentary and short-term loudness as last read on a boundary.
    float momentaryAtBoundary = MeterSnapshot::negativeInfinity;
    float shortTermAtBoundary = MeterSnapshot::negativeInfinity;
};
