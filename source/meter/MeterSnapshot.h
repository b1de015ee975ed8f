#pragma once

#include <algorithm>
#include <array>
#include <limits>

/** One record of published readings. Levels without a finite value are
    negative infinity, never NaN; the loudness range is 0 instead. */
struct MeterSnapshot
{
    static constexpr float negativeInfinity = -std::numeric_limits<float>::infinity();
    static constexpr int maxChannels = 16;
    using ChannelLevels = std::array<float, maxChannels>;

    /** Every channel at negative infinity. */
    static constexpr ChannelLevels silentChannels()
    {
        ChannelLevels levels {};
        for (auto& level : levels)
            level = negativeInfinity;
        return levels;
    }


    float momentaryLufs = negativeInfinity;
    float shortTermLufs = negativeInfinity;
    float integratedLufs = negativeInfinity;
    float loudnessRangeLu = 0.0f;
    float truePeakMaxDbtp = negativeInfinity;
    float maxMomentaryLufs = negativeInfinity;
    float maxShortTermLufs = negativeInfinity;
    // Per channel in the order of the programme's layout; channels it does not have are negative infinity.
    ChannelLevels samplePeakDbfs = silentChannels();
    ChannelLevels rmsDbfs = silentChannels();
    double measuredSeconds = 0.0;
    bool valid = false;
    /** The highest true peak of the audio since the last committing measurement:
        of the 100 ms step, in a step's record. */
    float intervalTruePeakDbtp = negativeInfinity;

    /** The record before any measurement. */
    static MeterSnapshot cleared() { return {}; }
};
