/*
 * Compares what a file's metadata states with what was measured and words each difference. The
 * statements are taken in their order, and one statement can give two disagreements, for its
 * loudness and for its true peak, the latter only where it states one.
 */
#include "StatedLoudness.h"

#include "profiles/LevelText.h"

#include <cmath>

namespace
{
    // The stated values are rounded themselves; a float's last bits must not turn 0.1 into a disagreement.
    constexpr float roundingMargin = 0.0005f;

    // A measured value that is not finite disagrees with whatever is stated. The limit with its
    // margin is 0.1005: -23.0 against -23.1 agrees, against -23.2 it does not.
    bool disagree (float stated, float measured)
    {
        return ! std::isfinite (measured) || std::abs (stated - measured) > StatedLoudness::allowedDifference + roundingMargin;
    }

    // The hyphen becomes a true minus sign, and a value that is not finite reads as minus
    // infinity.
    juce::String shown (float value)
    {
        return std::isfinite (value) ? LevelText::number (value, 1).replace ("-", juce::String::fromUTF8 ("−"))
                                     : juce::String::fromUTF8 ("−∞");
    }
}

juce::String StatedLoudness::sources() const
{
    // A source that makes several statements is named once, at its first place.
    juce::StringArray names;
    for (const auto& statement : statements)
        names.addIfNotAlreadyThere (statement.source);
    return names.joinIntoString (", ");
}

juce::StringArray StatedLoudness::disagreementsWith (const MeterSnapshot& measured) const
{
    juce::StringArray disagreements;

    for (const auto& statement : statements)
    {
        if (disagree (statement.lufs, measured.integratedLufs))
            disagreements.add (statement.source + " states " + shown (statement.lufs) + " LUFS, measured "
                               + shown (measured.integratedLufs));

        if (statement.truePeakDbtp && disagree (*statement.truePeakDbtp, measured.truePeakMaxDbtp))
            disagreements.add (statement.source + " states a true peak of " + shown (*statement.truePeakDbtp)
                               + " dBTP, measured " + shown (measured.truePeakMaxDbtp));
    }

    return disagreements;
}
