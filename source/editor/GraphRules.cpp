/*
 * Pure functions that turn levels, times and the target into bins, colours, label texts and
 * positions. They share only the constants below and hold no state.
 */
#include "GraphRules.h"

#include "MeterDrawing.h"
#include "theme/MeterPalette.h"

#include <cmath>

namespace
{
constexpr float lowestLevel = -60.0f;
constexpr float binsPerLu = 2.0f;
constexpr float labelClearance = 2.5f;
constexpr float overviewWidth = 510.0f;
constexpr float overviewSeconds = 60.0f;
constexpr int timeDivisions = 4;
} // namespace

int distributionBin (float momentaryLufs)
{
    if (! std::isfinite (momentaryLufs) || momentaryLufs < lowestLevel || momentaryLufs > 0.0f)
        return -1;

    // Level -23 gives (37 * 2) = bin 74. Exactly 0 would give 120, so the clamp puts it in the
    // last bin, 119.
    return juce::jlimit (0, distributionBinCount - 1, (int) ((momentaryLufs - lowestLevel) * binsPerLu));
}

Distribution countDistribution (const float* momentaryPoints, int numPoints)
{
    Distribution distribution;

    for (int i = 0; i < numPoints; ++i)
    {
        const auto bin = distributionBin (momentaryPoints[i]);

        // The increment comes first, so largest is compared with the new count.
        if (bin >= 0)
            distribution.largest = juce::jmax (distribution.largest, ++distribution.counts[(size_t) bin]);
    }

    return distribution;
}

juce::Colour distributionBinColour (int bin, float target)
{
    // Bin 74 covers -23 to -22.5 with its centre at -22.75, so a target of -23 colours it as a
    // warning.
    const auto centre = ((float) bin + 0.5f) / binsPerLu + lowestLevel;
    return (centre > target ? MeterPalette::warning : MeterPalette::accent).withAlpha (0.8f);
}

bool isLevelLabelShown (float level, float target)
{
    return std::abs (level - target) > labelClearance;
}

juce::String timeLabelText (int division, int graphWindowSeconds)
{
    if (division >= timeDivisions)
        return "NOW";

    const auto offset = (1.0f - 0.25f * (float) division) * (float) graphWindowSeconds;
    // Odd divisions of a 10-second window fall on half seconds: division 1 is 0.75 * 10, shown as
    // "-7.5s".
    const auto decimals = (graphWindowSeconds == 10 && division % 2 == 1) ? 1 : 0;
    return "-" + juce::String (offset, decimals) + "s";
}

juce::String targetLabelText (float target)
{
    return std::isfinite (target) ? juce::String (target) : minusInfinityText();
}

float overviewWindowWidth (int graphWindowSeconds)
{
    // A 10-second window gives 85 units, a 60-second one the full 510.
    return (float) graphWindowSeconds * overviewWidth / overviewSeconds;
}

float levelY (juce::Rectangle<float> area, float level)
{
    return area.getBottom() - area.getHeight() * levelFraction (level);
}
