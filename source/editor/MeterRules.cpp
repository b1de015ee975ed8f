/*
 * Maps status flags, readings and the speaker layout to display texts and colours, keeping no
 * state between calls. Problems come before pausing and waiting: statusWord and statusColour ask
 * isWarning first, and footerText tests the same three flags one by one, so they agree on when
 * something is wrong.
 */
#include "MeterRules.h"

#include "analysis/SpeakerLayout.h"

#include "MeterDrawing.h"
#include "theme/MeterPalette.h"

#include <cmath>

namespace
{
// At 2.9 s the range reads "--", from 3 s it is a number marked provisional, and from 60 s the
// mark is gone.
constexpr double loudnessRangeMinSeconds = 3.0;
constexpr double loudnessRangeFinalSeconds = 60.0;
} // namespace

bool isWarning (const MeterStatus& flags)
{
    return flags.analysisFailed || flags.droppedFrames != 0 || flags.invalidSamples != 0;
}

juce::String statusWord (const MeterStatus& flags)
{
    if (isWarning (flags))
        return "CHECK INPUT";

    if (flags.paused)
        return "PAUSED";

    return flags.waitingForPlayback ? "WAITING FOR PLAY" : "MONITORING";
}

juce::Colour statusColour (const MeterStatus& flags)
{
    if (isWarning (flags))
        return MeterPalette::warning;

    return flags.paused || flags.waitingForPlayback ? MeterPalette::accentPale : MeterPalette::accentLight;
}

juce::String footerText (const MeterStatus& flags)
{
    if (flags.analysisFailed)
        return "ANALYSIS ERROR";

    // When frames were dropped and samples were invalid as well, only the drop is named.
    if (flags.droppedFrames != 0)
        return "BUFFER FULL / RESET AND MEASURE";

    if (flags.invalidSamples != 0)
        return "INVALID INPUT / CHECK SOURCE";

    return "Audio passes through unchanged";
}

juce::Colour footerColour (bool warning)
{
    return warning ? MeterPalette::warning : MeterPalette::textMuted;
}

juce::String loudnessRangeText (float loudnessRangeLu, double measuredSeconds)
{
    return measuredSeconds >= loudnessRangeMinSeconds ? formatReading (loudnessRangeLu, 1) : "--";
}

juce::String loudnessRangeUnit (double measuredSeconds)
{
    return measuredSeconds < loudnessRangeFinalSeconds ? "LU / provisional" : "LU";
}

juce::Colour truePeakColour (float truePeakDbtp, float ceilingDbtp)
{
    // Compares the unrounded peak: with a ceiling of -1, a peak of -0.96 gets the warning colour
    // although it rounds to -1.0.
    return truePeakDbtp > ceilingDbtp ? MeterPalette::warning : MeterPalette::text;
}

bool isClipping (float samplePeakDbfs)
{
    return samplePeakDbfs >= 0.0f;
}

juce::String targetDistanceText (float target, float integratedLufs)
{
    const float distance = target - integratedLufs;

    // Without a finite integrated loudness, such as minus infinity, there is no distance to show.
    if (! std::isfinite (distance))
        return "-- LU";

    return (distance > 0.0f ? "+" : "") + formatReading (distance, 1) + " LU";
}

namespace
{
    // An empty name tells both callers that the layout is mono or stereo.
    juce::String surroundName (const SpeakerLayout& speakers)
    {
        return speakers.size() > 2 ? speakers.getName() : juce::String();
    }
}

juce::String inputModeText (const SpeakerLayout& speakers)
{
    const auto surround = surroundName (speakers);

    if (surround.isNotEmpty())
        return surround + " INPUT";

    return speakers.size() == 1 ? "MONO INPUT" : "STEREO INPUT";
}

juce::String levelCaption (const SpeakerLayout& speakers)
{
    const auto surround = surroundName (speakers);
    return (surround.isNotEmpty() ? surround : juce::String ("STEREO")) + " LEVEL / dBFS";
}
