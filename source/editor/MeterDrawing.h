#pragma once

#include <juce_graphics/juce_graphics.h>

/** Drawing and formatting routines shared by the meter panel and the graphs.
    All coordinates are on the 1040 x 680 design canvas. */

/** False when nothing drawn inside the area can reach the clip region, so it may be left out. */
bool isInClipRegion (const juce::Graphics&, juce::Rectangle<float> area);

/** A card: filled rounded rectangle with a one-unit outline. */
void drawPanel (juce::Graphics&, float x, float y, float w, float h);

/** Text at exactly the given font height, shortened with an ellipsis when it does not fit.
    Left out when it lies outside the clip region. */
void drawLabel (juce::Graphics&, const juce::String& text, float x, float y, float w, float h,
                float fontHeight, juce::Colour, bool bold, juce::Justification);

/** A caption. Heights below 14 are drawn one unit larger, so small captions stay legible. */
void drawCaption (juce::Graphics&, const juce::String& text, float x, float y, float w, float h,
                  float height, juce::Colour, bool bold, juce::Justification);

/** A numeric reading: always bold, always at the requested height. */
void drawReading (juce::Graphics&, const juce::String& text, float x, float y, float w, float h,
                  float height, juce::Colour, juce::Justification);

/** The value with a fixed number of decimals, or "−∞" when it is not finite. */
juce::String formatReading (float value, int decimals);

/** Elapsed time as hh:mm:ss; hours may run past two digits. */
juce::String formatDuration (double seconds);

/** Position of a level on the -60 ... 0 dB scale, from 0 to 1. */
float levelFraction (float dB);

/** The text "−∞". */
juce::String minusInfinityText();
