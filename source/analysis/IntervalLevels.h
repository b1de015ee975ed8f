#pragma once

#include "meter/MeterSnapshot.h"

#include <cstdint>

/** The sample peak and RMS level of each channel over a run of interleaved
    frames of up to MeterSnapshot::maxChannels channels: the level display's interval. */
class IntervalLevels
{
public:
    explicit IntervalLevels (unsigned int channelCount = 2);

    void add (const float* frames, int count);

    std::uint64_t getNumFrames() const noexcept { return numFrames; }

    /** Writes each channel's sample peak and RMS into the record; an empty
        interval leaves them as they are. A channel the layout does not have
        reads negative infinity. */
    void readInto (MeterSnapshot&) const;

    void clear();

private:
    unsigned int channels;
    double sumSquares[MeterSnapshot::maxChannels] {};
    double maxAbs[MeterSnapshot::maxChannels] {};
    std::uint64_t numFrames = 0;
};
