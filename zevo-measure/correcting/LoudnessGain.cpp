/*
 * Works out, lowers and words the gain for one file, in decibels until linear() turns it into a
 * factor. toReach() takes the smaller of what the target loudness asks for and what the ceiling
 * allows; lowered() corrects that once a written copy has shown its true peak.
 */
#include "LoudnessGain.h"

#include <cmath>

namespace
{
    // What a corrected file aims below the ceiling, so that rounding its samples
    // cannot carry the true peak over.
    constexpr double ceilingMarginDb = 0.005;
}

std::optional<LoudnessGain> LoudnessGain::toReach (const DeliveryTarget& delivery, const MeterSnapshot& readings)
{
    if (! std::isfinite (readings.integratedLufs) || ! std::isfinite (readings.truePeakMaxDbtp))
        return std::nullopt;

    LoudnessGain gain;
    gain.gainDb = (double) delivery.targetLufs - readings.integratedLufs;

    // For a target of -14 and a ceiling of -1, a file at -20 LUFS peaking at -4 dBTP wants 6 dB
    // but gets 2.995.
    const double highestGain = (double) delivery.ceilingDbtp - ceilingMarginDb - readings.truePeakMaxDbtp;

    if (gain.gainDb > highestGain)
    {
        gain.gainDb = highestGain;
        gain.limitedByCeiling = true;
    }

    return gain;
}

LoudnessGain LoudnessGain::lowered (const DeliveryTarget& delivery, float truePeakReachedDbtp) const
{
    LoudnessGain gain (*this);
    // A peak of -0.98 over a ceiling of -1.0 takes off 0.025 dB: the 0.02 it passed plus the
    // margin.
    gain.gainDb -= (double) truePeakReachedDbtp - delivery.ceilingDbtp + ceilingMarginDb;
    gain.limitedByCeiling = true;
    return gain;
}

double LoudnessGain::linear() const
{
    return std::pow (10.0, gainDb / 20.0);
}

juce::String LoudnessGain::text() const
{
    // A gain of -0.04 would otherwise be shown as "-0.0".
    const auto shown = juce::String (gainDb, 1).replace ("-0.0", "0.0");
    return (shown.startsWithChar ('-') || shown == "0.0" ? shown : "+" + shown) + " dB";
}

juce::String LoudnessGain::ceilingText (const DeliveryTarget& delivery) const
{
    return "the " + juce::String (delivery.ceilingDbtp, 1) + " dBTP ceiling limits the gain to " + text();
}
