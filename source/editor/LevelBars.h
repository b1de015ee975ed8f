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

    float getLevelDb (int channel) const noexcept { return levelDb[(size_t) channel]; }
    const MeterSnapshot::ChannelLevels& getLevels() const noexcept { return levelDb; }

private:
    MeterSnapshot::ChannelLevels levelDb = MeterSnapshot::silentChannels();
    std::uint64_t seenGeneration = 0;
};
