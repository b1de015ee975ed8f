/*
 * Derives the report's extra figures from a measurement and puts them into words. of() fills a
 * plain value from the snapshot and the history, and the two text methods read only its fields, so
 * the measurement need not be kept for them. The range's gate is computed over the whole result
 * first and then applied to each history step.
 */
#include "QcDetails.h"

#include "analysis/LoudnessUnits.h"
#include "profiles/LevelText.h"

#include <algorithm>
#include <cmath>

QcDetails QcDetails::of (const MeasurementResult& result, float ceilingDbtp)
{
    QcDetails details;
    const auto& readings = result.snapshot;

    // Silence can leave both readings at negative infinity, and their difference would be NaN; the
    // field then keeps its default.
    if (std::isfinite (readings.truePeakMaxDbtp) && std::isfinite (readings.integratedLufs))
        details.plrLu = readings.truePeakMaxDbtp - readings.integratedLufs;

    details.ceilingDbtp = ceilingDbtp;

    // Strictly above, as the verdict judges the true peak.
    for (const auto& point : result.history)
        if (point.truePeakDbtp > ceilingDbtp && details.overs++ < (int) oversListed)
            details.firstOverSeconds.push_back (point.seconds);

    details.rangeGatedSeconds = rangeGatedSecondsOf (result.history,
                                                     BlockGating::gate (BlockGating::shortTermBlocks (result), BlockGating::rangeGateLu));
    return details;
}

double QcDetails::rangeGatedSecondsOf (const std::vector<HistoryPoint>& history, const BlockGating::Gated& gated)
{
    // Each short-term value that passes the gates covers the 3 s before its
    // step; overlapping windows count once.
    constexpr double windowSeconds = 3.0;
    double seconds = 0.0;
    double coveredUntil = 0.0;

    for (const auto& point : history)
    {
        // With no block through the gates no step counts, whatever threshold the result carries.
        if (gated.count == 0 || ! (std::isfinite (point.shortTermLufs)
                                   && energyOfLoudness (point.shortTermLufs) >= gated.thresholdEnergy))
            continue;

        // Passing steps at 5.0 s and 5.1 s add 3.0 s and then 0.1 s, as the second window is
        // already covered up to 5.0. This needs the history in order of time. The initial 0 also
        // cuts off the part of an early window that would lie before the start.
        seconds += point.seconds - std::max (point.seconds - windowSeconds, coveredUntil);
        coveredUntil = point.seconds;
    }

    // The steps lie on a grid of tenths: the sum does too, but for its rounding.
    return std::round (seconds * 10.0) / 10.0;
}

juce::String QcDetails::rangeNote() const
{
    if (rangeIsFirm())
        return {};

    return "only " + LevelText::number (rangeGatedSeconds, 1) + " s of gated audio, under the "
           + juce::String (firmRangeSeconds, 0) + " s a loudness range needs to be firm (EBU Tech 3342)";
}

juce::String QcDetails::oversText() const
{
    const auto ceilingText = "above " + LevelText::number (ceilingDbtp, 1) + " dBTP";

    if (overs == 0)
        return "none " + ceilingText;

    juce::StringArray times;
    for (const auto seconds : firstOverSeconds)
        times.add (LevelText::clockTime (seconds));

    // The count runs on past the listed times: 7 overs give "7 steps", five times and the
    // ellipsis.
    return juce::String (overs) + (overs == 1 ? " step " : " steps ") + ceilingText + ", at "
           + times.joinIntoString (", ") + (overs > (int) firstOverSeconds.size() ? ", ..." : "");
}
