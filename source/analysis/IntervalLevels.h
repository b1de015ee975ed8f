#pragma once

#include "MeterSnapshot.h"

#include <cstdint>

/** The sample peak and RMS level of each channel over a run of interleaved
    frames of one or two channels: the level display's interval. */
class IntervalLevels
{
public:
    explicit IntervalLevels (unsigned int channelCount = 2);

    void add (const float* frames, int count);

    std::uint64_t getNumFrames() const noexcept { return numFrames; }

    /** Writes each channel's sample peak and RMS into the record; an empty
        interval leaves them as they are. A second channel that a mono
        interval does not have reads negative infinity. */
    void readInto (MeterSnapshot&) const;

    void clear();

private:
    unsigned int channels;
    double sumSquares[2] {};
    double maxAbs[2] {};
    std::uint64_t numFrames = 0;
};
