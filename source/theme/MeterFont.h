#pragma once

#include <juce_graphics/juce_graphics.h>

/** Every text of the meter is set in "Segoe UI". Where that face is not
    installed, DejaVu Sans takes its place, which has a real bold style and the
    Vietnamese glyphs of the donation overlay. */
juce::Font makeMeterFont (float height, int styleFlags);

/** The face makeMeterFont uses on this machine. */
const juce::String& meterTypefaceName();
