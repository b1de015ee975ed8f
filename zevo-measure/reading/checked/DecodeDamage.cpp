/*
 * Gathers damage reports into a count, a first and a latest position, and turns them into one line
 * of text.
 */
#include "DecodeDamage.h"

DecodeDamage::DecodeDamage (const juce::String& singularName, const juce::String& pluralName)
    : singular (singularName),
      plural (pluralName)
{
}

void DecodeDamage::record (juce::int64 framePosition)
{
    // Only the latest position is compared, so reports at 100, 100 and 250 count as two places,
    // with 100 as the first.
    if (framePosition == lastPosition)
        return;

    if (count == 0)
        firstPosition = framePosition;

    lastPosition = framePosition;
    ++count;
}

void DecodeDamage::recordEnding (const juce::String& whatEnded)
{
    ending = whatEnded;
}

juce::String DecodeDamage::describe (double sampleRate) const
{
    const auto at = juce::String ((double) firstPosition / sampleRate, 1) + " s";
    const auto places = count == 0 ? juce::String()
                      : count == 1 ? "1 " + singular + ", at " + at
                                   : juce::String (count) + " " + plural + ", the first at " + at;

    return places.isNotEmpty() && ending.isNotEmpty() ? places + "; " + ending : places + ending;
}
