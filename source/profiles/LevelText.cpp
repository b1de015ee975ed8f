/*
 * Writes levels and times as text. limit() builds on number(), and hoursClockTime() on
 * clockTime(), so each rounding rule lives in one place.
 */
#include "LevelText.h"

#include <cmath>
#include <cstdlib>

float LevelText::roundedAsShown (float value)
{
    if (! std::isfinite (value))
        return value;

    // Adding 0.0f turns the negative zero read back from "-0.0" into a plain 0.
    return std::strtof (juce::String (value, 1).toRawUTF8(), nullptr) + 0.0f;
}

juce::String LevelText::number (double value, int decimals)
{
    const auto text = juce::String (value, decimals);
    return text.startsWithChar ('-') && ! text.containsAnyOf ("123456789") ? text.substring (1) : text;
}

juce::String LevelText::clockTime (double seconds)
{
    // Rounding comes before the split into minutes and seconds, so 59.96 s carries over to
    // "1:00.0" instead of reading "0:60.0".
    const auto tenths = (juce::int64) std::llround (seconds * 10.0);
    const auto wholeSeconds = tenths / 10;
    const auto minutes = wholeSeconds / 60;
    const auto secondsText = juce::String (wholeSeconds % 60).paddedLeft ('0', 2) + "." + juce::String (tenths % 10);

    if (minutes < 60)
        return juce::String (minutes) + ":" + secondsText;

    return juce::String (minutes / 60) + ":" + juce::String (minutes % 60).paddedLeft ('0', 2) + ":" + secondsText;
}

juce::String LevelText::hoursClockTime (double seconds)
{
    const auto text = clockTime (seconds);
    // A single colon means no hours were written: "0:12.4" is padded to "00:12.4" and becomes
    // "0:00:12.4".
    return text.containsChar (':') && text.indexOfChar (':') == text.lastIndexOfChar (':')
               ? "0:" + text.paddedLeft ('0', 7)
               : text;
}

juce::String LevelText::limit (float value)
{
    const auto text = number (value, 1);
    return text.endsWith (".0") ? text.dropLastCharacters (2) : text;
}
