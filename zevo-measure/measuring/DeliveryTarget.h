#pragma once

#include "analysis/MeterSnapshot.h"

#include <juce_core/juce_core.h>

#include <optional>

/** What a deliverable has to meet: an integrated loudness within a tolerance
    of the target, and a maximum true peak not above the ceiling. */
class DeliveryTarget
{
public:
    static constexpr float defaultCeilingDbtp = -1.0f;
    static constexpr float defaultToleranceLu = 1.0f;

    /** The target of one of the meter's presets: music, voice, broadcast, loud. */
    static std::optional<float> presetTarget (const juce::String& name);
    static juce::String presetNames();

    struct Verdict
    {
        bool compliant = false;
        /** Integrated loudness minus the target, rounded to one decimal as the
            meter shows it; negative infinity without an integrated loudness. */
        float deviationLu = MeterSnapshot::negativeInfinity;
        bool truePeakOver = false;
        /** Why the file failed; empty when it passed. */
        juce::String reason;
    };

    Verdict judge (const MeterSnapshot&) const;

    float targetLufs = -14.0f;
    float ceilingDbtp = defaultCeilingDbtp;
    float toleranceLu = defaultToleranceLu;
};
