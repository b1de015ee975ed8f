/*
 * Names the colours as static constants, usable without an instance. The values live in the source
 * file, so changing one does not recompile the code that draws with it.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

/** The meter's colours, shared by every drawing routine. */
struct MeterPalette
{
    static const juce::Colour background;
    static const juce::Colour panel;
    static const juce::Colour border;
    static const juce::Colour borderLight;
    static const juce::Colour text;
    static const juce::Colour textMuted;
    static const juce::Colour accent;
    static const juce::Colour accentLight;
    static const juce::Colour accentPale;
    static const juce::Colour warning;
};
