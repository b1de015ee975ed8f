/*
 * Moves the level bars by one step per call, with fall and rise applied in that order.
 */
#include "LevelBars.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace
{
constexpr float fallbackDb = 0.65f;
constexpr float restartDb = -90.0f;
} // namespace

void LevelBars::follow (const MeterSnapshot& readings, std::uint64_t historyGeneration)
{
    if (historyGeneration != seenGeneration)
    {
        seenGeneration = historyGeneration;

        // Drops the old bars, so that a higher level from before the reset cannot linger.
        for (int channel = 0; channel < MeterSnapshot::maxChannels; ++channel)
            levelDb[channel] = readings.samplePeakDbfs[channel];
    }

    for (int channel = 0; channel < MeterSnapshot::maxChannels; ++channel)
    {
        auto& bar = levelDb[channel];
        // A bar at minus infinity could never fall, so it restarts from -90.
        bar = std::isfinite (bar) ? bar - fallbackDb : restartDb;
        bar = juce::jmax (bar, readings.samplePeakDbfs[channel]);
    }
}
