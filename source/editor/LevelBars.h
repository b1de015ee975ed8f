#pragma once

#include "meter/MeterSnapshot.h"

#include <cstdint>

/** The level display's bars: each jumps up to a new sample peak at once and
    falls back 0.65 dB per refresh (about 19.5 dB a second at 30 refreshes a
    second). After a reset they start again from the peaks of that moment. */
class LevelBars
{
public:
    /** One refresh: restarts the bars when the history's generation changed,
        then lets each fall back and rise to its channel's peak. */
    void follow (const MeterSnapshot& readings, std::uint64_t historyGeneration);

    float getLevelDb (int channel) const noexcept { return levelDb[channel]; }
    const float (&getLevels() const noexcept)[MeterSnapshot::maxChannels] { return levelDb; }

private:
    float levelDb[MeterSnapshot::maxChannels] { MeterSnapshot::negativeInfinity, MeterSnapshot::negativeInfinity,
                                                MeterSnapshot::negativeInfinity, MeterSnapshot::negativeInfinity,
                                                MeterSnapshot::negativeInfinity, MeterSnapshot::negativeInfinity,
                                                MeterSnapshot::negativeInfinity, MeterSnapshot::negativeInfinity };
    std::uint64_t seenGeneration = 0;
};
