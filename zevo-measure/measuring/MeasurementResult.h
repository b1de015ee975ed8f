#pragma once

#include "meter/HistoryPoint.h"
#include "meter/LoudnessRangeBounds.h"
#include "meter/MeterSnapshot.h"
#include "analysis/SpeakerLayout.h"
#include "StatedLoudness.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

/** What measuring one file gave: the final readings and the processor's status,
    or why the file could not be measured. */
struct MeasurementResult
{
    enum class Outcome
    {
        measured,
        /** Measured, but the decoder reported damaged audio: no verdict is given. */
        damaged,
        analysisFailed,
        unreadable
    };

    juce::String name;
    Outcome outcome = Outcome::unreadable;
    juce::String problem;
    /** What was damaged and where, for the damaged outcome. */
    juce::String damage;
    /** Said on the error stream without changing the outcome, such as a file
        holding less audio than its header claims. */
    juce::String warning;

    /** Which of the file's audio streams was measured, from 1; the codec and
        container it came in, by their short names ("mp3", "mp4"); whether the
        codec is lossy. */
    int audioStream = 1;
    juce::String codec, container;
    bool lossy = false;

    double sampleRate = 0.0;
    int channels = 0;
    /** The speakers of the channels in the order of the readings' per-channel values. */
    SpeakerLayout speakers;
    MeterSnapshot snapshot;
    /** The whole file's sample peak and RMS, one value per channel in the
        order of the speakers; the snapshot's are those of its last 100 ms. */
    std::vector<float> samplePeakDbfs, rmsDbfs;
    LoudnessRangeBounds rangeBounds;
    std::uint64_t droppedFrames = 0;
    std::uint64_t invalidSamples = 0;
    bool analysisFailed = false;
    std::uint64_t historyCount = 0;
    std::vector<HistoryPoint> history;
    /** The checksum of the audio measured, in the file's channel order. */
    std::uint64_t audioChecksum = 0;
    /** What the file's metadata says of its loudness. */
    StatedLoudness stated;
};
