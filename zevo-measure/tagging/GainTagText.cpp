/*
 * Converts between loudness and the texts of gain tags, where a gain is the reference minus the
 * loudness. The writing methods format that difference, and the reading ones solve it for the
 * loudness. Both readers take their number from plainNumber() and then apply a range of their own.
 */
#include "GainTagText.h"

#include "profiles/LevelText.h"

#include <cmath>
#include <cstdlib>

namespace
{
    // A gain beyond these says nothing true of any programme.
    constexpr double largestReplayGainDb = 100.0;
    constexpr int largestTextLength = 32;
}

juce::String GainTagText::replayGain (float integratedLufs)
{
    // -13.77 LUFS gives -18 + 13.77 = "-4.23 dB".
    return LevelText::number (replayGainReferenceLufs - integratedLufs, 2) + " dB";
}

juce::String GainTagText::replayGainPeak (float truePeakDbtp)
{
    // -1 dBTP gives 10^(-0.05) = "0.891251"; silence, at minus infinity, gives "0.000000".
    return juce::String (std::isfinite (truePeakDbtp) ? std::pow (10.0, truePeakDbtp / 20.0) : 0.0, 6);
}

juce::String GainTagText::r128Gain (float integratedLufs)
{
    // -18 LUFS gives (-23 + 18) * 256 = "-1280"; the limit below keeps the value within 16 bits.
    const auto steps = std::lround ((r128ReferenceLufs - integratedLufs) * r128Steps);
    return juce::String ((int) juce::jlimit (-32768L, 32767L, steps));
}

std::optional<float> GainTagText::loudnessOfReplayGain (const juce::String& text)
{
    auto number = text.trim();
    if (number.endsWithIgnoreCase ("dB"))
        number = number.dropLastCharacters (2).trimEnd();

    const auto gain = plainNumber (number, false);
    if (! gain || std::abs (*gain) > largestReplayGainDb)
        return std::nullopt;

    return (float) (replayGainReferenceLufs - *gain);
}

std::optional<float> GainTagText::loudnessOfR128Gain (const juce::String& text)
{
    const auto steps = plainNumber (text.trim(), true);
    if (! steps || *steps < -32768.0 || *steps > 32767.0)
        return std::nullopt;

    return (float) (r128ReferenceLufs - *steps / r128Steps);
}

std::optional<double> GainTagText::plainNumber (const juce::String& text, bool wholeOnly)
{
    const auto digits = text.trimCharactersAtStart ("+-");
    const bool oneSign = text.length() - digits.length() <= 1;
    // strtod would also take "inf", "nan", "1e5" or "0x10" and stop quietly at trailing text, so
    // only digits, one leading sign and one point get through.
    const bool plain = digits.isNotEmpty() && text.length() <= largestTextLength && oneSign
                       && digits.containsOnly (wholeOnly ? "0123456789" : "0123456789.")
                       && digits.indexOfChar ('.') == digits.lastIndexOfChar ('.') && digits != ".";

    if (! plain)
        return std::nullopt;

    return std::strtod (text.toRawUTF8(), nullptr);
}
