#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** A named set of loudness rules a delivery is judged against: the integrated
    loudness within a tolerance of the target, the true peak not above the
    ceiling, and optionally limits on the short-term and momentary loudness
    and a window for the loudness range. */
struct DeliveryProfile
{
    juce::String name;
    /** The document the numbers come from. */
    juce::String source;
    /** The item text in the editor's target menu; empty for profiles the menu does not offer. */
    juce::String menuText;

    float targetLufs = -14.0f;
    float toleranceLu = 1.0f;
    /** False where the source names a target but no tolerance: the tolerance is then the house default. */
    bool tolerancePublished = true;
    float ceilingDbtp = -1.0f;

    std::optional<float> maxShortTermLufs;
    std::optional<float> maxMomentaryLufs;
    std::optional<float> minRangeLu;
    std::optional<float> maxRangeLu;
};
