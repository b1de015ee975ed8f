#pragma once

#include "DeliveryProfile.h"
#include "meter/HistoryPoint.h"
#include "meter/MeterSnapshot.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/** What a deliverable has to meet: an integrated loudness within a tolerance
    of the target, a maximum true peak not above the ceiling, and the further
    rules of its profile, if any. */
class DeliveryTarget
{
public:
    static constexpr float defaultCeilingDbtp = -1.0f;
    static constexpr float defaultToleranceLu = 1.0f;

    /** The target, tolerance, ceiling and rules of a profile. */
    static DeliveryTarget fromProfile (const DeliveryProfile&);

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

    /** The history, where given, tells when a short-term or momentary limit was passed. */
    Verdict judge (const MeterSnapshot&, const std::vector<HistoryPoint>& history = {}) const;

    float targetLufs = -14.0f;
    float ceilingDbtp = defaultCeilingDbtp;
    float toleranceLu = defaultToleranceLu;

    /** The profile the target came from; empty for a target given as a number. */
    juce::String profileName;
    std::optional<float> maxShortTermLufs;
    std::optional<float> maxMomentaryLufs;
    std::optional<float> minRangeLu;
    std::optional<float> maxRangeLu;

private:
    void judgeRules (const MeterSnapshot&, const std::vector<HistoryPoint>&, juce::StringArray& reasons) const;
};
