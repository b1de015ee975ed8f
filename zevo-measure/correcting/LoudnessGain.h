#pragma once

#include "profiles/DeliveryTarget.h"

#include <optional>

/** The one gain that brings a file to the target loudness, reduced where the
    true peak after it would pass the ceiling. */
class LoudnessGain
{
public:
    /** Nothing for readings without an integrated loudness or a true peak. */
    static std::optional<LoudnessGain> toReach (const DeliveryTarget&, const MeterSnapshot&);

    /** The same gain lowered by how far the true peak of the corrected file
        went over the ceiling (quantisation and dither may add a trace). */
    LoudnessGain lowered (const DeliveryTarget&, float truePeakReachedDbtp) const;

    double linear() const;

    /** The gain in dB with its sign and one decimal, e.g. "+2.2 dB". */
    juce::String text() const;

    /** Says what the ceiling did: "the -1.0 dBTP ceiling limits the gain to +2.2 dB". */
    juce::String ceilingText (const DeliveryTarget&) const;

    double gainDb = 0.0;
    bool limitedByCeiling = false;
};
