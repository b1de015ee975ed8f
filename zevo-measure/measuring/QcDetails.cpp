#include "QcDetails.h"

#include "BlockGating.h"
#include "LevelText.h"

#include <cmath>

QcDetails QcDetails::of (const MeasurementResult& result, float ceilingDbtp)
{
    QcDetails details;
    const auto& readings = result.snapshot;

    if (std::isfinite (readings.truePeakMaxDbtp) && std::isfinite (readings.integratedLufs))
        details.plrLu = readings.truePeakMaxDbtp - readings.integratedLufs;

    details.ceilingDbtp = ceilingDbtp;

    // Strictly above, as the verdict judges the true peak.
    for (const auto& point : result.history)
        if (point.truePeakDbtp > ceilingDbtp && details.overs++ < (int) oversListed)
            details.firstOverSeconds.push_back (point.seconds);

    constexpr double stepSeconds = 0.1;
    details.rangeGatedSeconds = (double) BlockGating::gate (BlockGating::shortTermBlocks (result), BlockGating::rangeGateLu).count
                                * stepSeconds;
    return details;
}

juce::String QcDetails::rangeNote() const
{
    if (rangeIsFirm())
        return {};

    return "only " + juce::String (rangeGatedSeconds, 1) + " s of gated audio, under the "
           + juce::String (firmRangeSeconds, 0) + " s a loudness range needs to be firm (EBU Tech 3342)";
}

juce::String QcDetails::oversText() const
{
    const auto ceilingText = "above " + juce::String (ceilingDbtp, 1) + " dBTP";

    if (overs == 0)
        return "none " + ceilingText;

    juce::StringArray times;
    for (const auto seconds : firstOverSeconds)
        times.add (LevelText::clockTime (seconds));

    return juce::String (overs) + (overs == 1 ? " step " : " steps ") + ceilingText + ", at "
           + times.joinIntoString (", ") + (overs > (int) firstOverSeconds.size() ? ", ..." : "");
}
