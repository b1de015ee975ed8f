/*
 * Judges a set of readings against a target and explains a failure in words. Each broken rule adds
 * a reason to a shared list, and the verdict passes exactly when that list is empty, so a new rule
 * has to add a reason to have an effect. Loudness values are compared as rounded for display, so
 * the verdict agrees with the number shown, while the true peak is compared unrounded.
 */
#include "DeliveryTarget.h"

#include "LevelText.h"

#include <cmath>

// Copies the numbers and the name; the source, the menu text and the tolerancePublished mark stay
// behind, so the verdict treats a house tolerance like a published one.
DeliveryTarget DeliveryTarget::fromProfile (const DeliveryProfile& profile)
{
    DeliveryTarget target;
    target.targetLufs = profile.targetLufs;
    target.ceilingDbtp = profile.ceilingDbtp;
    target.toleranceLu = profile.toleranceLu;
    target.profileName = profile.name;
    target.maxShortTermLufs = profile.maxShortTermLufs;
    target.maxMomentaryLufs = profile.maxMomentaryLufs;
    target.minRangeLu = profile.minRangeLu;
    target.maxRangeLu = profile.maxRangeLu;
    return target;
}

DeliveryTarget::Verdict DeliveryTarget::judge (const MeterSnapshot& readings, const std::vector<HistoryPoint>& history) const
{
    Verdict verdict;
    juce::StringArray reasons;

    if (std::isfinite (readings.integratedLufs))
    {
        // Rounded before the comparison: with a target of -14 and a tolerance of 1, -12.96 LUFS
        // deviates by 1.0 and passes, while -12.94 deviates by 1.1 and fails.
        verdict.deviationLu = LevelText::roundedAsShown (readings.integratedLufs - targetLufs);

        if (std::abs (verdict.deviationLu) > toleranceLu)
            reasons.add (LevelText::number (std::abs (verdict.deviationLu), 1)
                         + (verdict.deviationLu > 0.0f ? " LU too loud" : " LU too quiet"));
    }
    else
    {
        // The deviation keeps its initial negative infinity, and the missing loudness itself fails
        // the delivery.
        reasons.add ("no integrated loudness: too quiet or too short");
    }

    // Strictly above, as the meter warns: a peak at the ceiling passes.
    verdict.truePeakOver = readings.truePeakMaxDbtp > ceilingDbtp;

    if (verdict.truePeakOver)
        reasons.add ("true peak +" + LevelText::number (readings.truePeakMaxDbtp - ceilingDbtp, 1) + " dB over the ceiling");

    judgeRules (readings, history, reasons);

    verdict.compliant = reasons.isEmpty();
    verdict.reason = reasons.joinIntoString ("; ");
    return verdict;
}

void DeliveryTarget::judgeRules (const MeterSnapshot& readings, const std::vector<HistoryPoint>& history,
                                 juce::StringArray& reasons) const
{
    // Each limit is judged as the reading is shown, like the deviation.
    auto judgeMaximum = [&] (const char* what, const std::optional<float>& limit, float reached, float HistoryPoint::* series)
    {
        // An absent limit is not judged. With a limit of -18, a maximum of -17.96 is rounded to
        // -18.0 and passes; -17.94 becomes -17.9 and fails.
        if (! limit || ! (LevelText::roundedAsShown (reached) > *limit))
            return;

        juce::String reason;
        reason << what << " reached " << LevelText::number (reached, 1) << " LUFS";

        // Looks for the first point equal to the unrounded maximum, so the time tells when the
        // maximum was reached, not when the limit was first crossed. Without such a point the
        // reason omits the time.
        for (const auto& point : history)
            if (point.*series == reached)
            {
                reason << " at " << LevelText::clockTime (point.seconds);
                break;
            }

        reasons.add (reason + ", the profile allows " + LevelText::limit (*limit));
    };

    judgeMaximum ("short-term", maxShortTermLufs, readings.maxShortTermLufs, &HistoryPoint::shortTermLufs);
    judgeMaximum ("momentary", maxMomentaryLufs, readings.maxMomentaryLufs, &HistoryPoint::momentaryLufs);

    // Both ends are inclusive: a rounded range equal to the minimum or the maximum passes.
    const auto range = LevelText::roundedAsShown (readings.loudnessRangeLu);

    if (minRangeLu && range < *minRangeLu)
        reasons.add ("loudness range " + LevelText::number (range, 1) + " LU, the profile asks for at least "
                     + LevelText::limit (*minRangeLu) + " LU");

    if (maxRangeLu && range > *maxRangeLu)
        reasons.add ("loudness range " + LevelText::number (range, 1) + " LU, the profile allows at most "
                     + LevelText::limit (*maxRangeLu) + " LU");
}
