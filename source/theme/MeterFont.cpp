/*
 * Chooses the typeface once per run and builds every font from that choice.
 */
#include "MeterFont.h"

const juce::String& meterTypefaceName()
{
    // The static keeps the search through installed fonts to the first call.
    static const juce::String name = juce::Font::findAllTypefaceNames().contains ("Segoe UI")
                                         ? "Segoe UI"
                                         : "DejaVu Sans";
    return name;
}

juce::Font makeMeterFont (float height, int styleFlags)
{
    return juce::Font (meterTypefaceName(), height, styleFlags);
}
