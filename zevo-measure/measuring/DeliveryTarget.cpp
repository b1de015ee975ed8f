#include "DeliveryTarget.h"

#include "analysis/TargetPresets.h"

#include <cmath>
#include <cstdlib>

namespace
{
    /** The value of the text the meter shows for it, so that the verdict always
        agrees with the printed deviation. A negative zero becomes 0. */
    float roundedAsShown (float value)
    {
        return std::strtof (juce::String (value, 1).toRawUTF8(), nullptr) + 0.0f;
    }
}

std::optional<float> DeliveryTarget::presetTarget (const juce::String& name)
{
    const auto index = TargetPresets::indexOfName (name);
    return index < 0 ? std::nullopt : std::optional<float> (TargetPresets::get (index).targetLufs);
}

juce::String DeliveryTarget::presetNames()
{
    return TargetPresets::names();
}

DeliveryTarget::Verdict DeliveryTarget::judge (const MeterSnapshot& readings) const
{
    Verdict verdict;
    juce::StringArray reasons;

    if (std::isfinite (readings.integratedLufs))
    {
        verdict.deviationLu = roundedAsShown (readings.integratedLufs - targetLufs);

        if (std::abs (verdict.deviationLu) > toleranceLu)
            reasons.add (juce::String (std::abs (verdict.deviationLu), 1)
                         + (verdict.deviationLu > 0.0f ? " LU too loud" : " LU too quiet"));
    }
    else
    {
        reasons.add ("no integrated loudness: too quiet or too short");
    }

    // Strictly above, as the meter warns: a peak at the ceiling passes.
    verdict.truePeakOver = readings.truePeakMaxDbtp > ceilingDbtp;

    if (verdict.truePeakOver)
        reasons.add ("true peak +" + juce::String (readings.truePeakMaxDbtp - ceilingDbtp, 1) + " dB over the ceiling");

    verdict.compliant = reasons.isEmpty();
    verdict.reason = reasons.joinIntoString ("; ");
    return verdict;
}
