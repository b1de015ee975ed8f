/*
 * Supplies stateless helpers for drawing text and panels, writing readings and durations as text,
 * and placing a level on a 0 to 1 scale. Captions and readings both end in drawLabel, which skips
 * text outside the region being repainted.
 */
#include "MeterDrawing.h"

#include "theme/MeterFont.h"
#include "theme/MeterPalette.h"

#include <cmath>
#include <limits>

namespace
{
constexpr float panelCorner = 10.0f;
// Captions below this height are drawn one unit larger; see drawCaption.
constexpr float smallTextLimit = 14.0f;

// Glyphs may reach a little past their box, and a font taller than its box past its top and bottom.
juce::Rectangle<float> textInkArea (float x, float y, float w, float h, float fontHeight)
{
    // A font of height 30 in a box 20 high reaches 5 past the top and bottom, so the area grows by
    // 7 there and by 2 at the sides.
    return juce::Rectangle<float> (x, y, w, h).expanded (2.0f, 2.0f + juce::jmax (0.0f, (fontHeight - h) / 2.0f));
}
} // namespace

bool isInClipRegion (const juce::Graphics& g, juce::Rectangle<float> area)
{
    // Rounded outwards, so an area that merely touches a pixel of the clip region still counts.
    return g.clipRegionIntersects (area.getSmallestIntegerContainer());
}

void drawLabel (juce::Graphics& g, const juce::String& text, float x, float y, float w, float h,
                float fontHeight, juce::Colour colour, bool bold, juce::Justification justification)
{
    // Tested before the font is made, so a small repaint spends little on text elsewhere.
    if (! isInClipRegion (g, textInkArea (x, y, w, h, fontHeight)))
        return;

    g.setFont (makeMeterFont (fontHeight, bold ? juce::Font::bold : juce::Font::plain));
    g.setColour (colour);
    // The last argument shortens text that is too wide with an ellipsis.
    g.drawText (text, juce::Rectangle<float> (x, y, w, h), justification, true);
}

void drawPanel (juce::Graphics& g, float x, float y, float w, float h)
{
    g.setColour (MeterPalette::panel);
    g.fillRoundedRectangle (x, y, w, h, panelCorner);
    g.setColour (MeterPalette::border);
    // The half-unit inset keeps the one-unit outline within the filled area, and jmax stops a tiny
    // panel from getting a negative size.
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), panelCorner, 1.0f);
}

void drawCaption (juce::Graphics& g, const juce::String& text, float x, float y, float w, float h,
                  float height, juce::Colour colour, bool bold, juce::Justification justification)
{
    // 11 is drawn at 12, while 14 stays 14.
    const auto drawnHeight = height < smallTextLimit ? height + 1.0f : height;
    drawLabel (g, text, x, y, w, h, drawnHeight, colour, bold, justification);
}

void drawReading (juce::Graphics& g, const juce::String& text, float x, float y, float w, float h,
                  float height, juce::Colour colour, juce::Justification justification)
{
    drawLabel (g, text, x, y, w, h, height, colour, true, justification);
}

juce::String minusInfinityText()
{
    // Given as UTF-8 explicitly, because juce::String expects plain ASCII from an ordinary char
    // pointer.
    return juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92\xe2\x88\x9e"));
}

juce::String formatReading (float value, int decimals)
{
    // NaN and positive infinity get this text too.
    if (! std::isfinite (value))
        return minusInfinityText();

    return juce::String (value, decimals);
}

juce::String formatDuration (double seconds)
{
    // Out-of-range values would make the conversion to int undefined.
    const auto clamped = std::isfinite (seconds) ? juce::jlimit (0.0, (double) std::numeric_limits<int>::max(), seconds) : 0.0;
    // Drops the fraction, so 59.9 seconds still reads as 59.
    const auto total = (int) clamped;
    const auto twoDigits = [] (int n) { return juce::String (n).paddedLeft ('0', 2); };

    // 3725 seconds gives 01:02:05. Hours do not wrap and may take more than two digits: 360000
    // gives 100:00:00.
    return twoDigits (total / 3600) + ":" + twoDigits ((total / 60) % 60) + ":" + twoDigits (total % 60);
}

float levelFraction (float dB)
{
    // NaN has no place on the scale; it sits at the bottom like negative infinity.
    if (std::isnan (dB))
        return 0.0f;

    // -60 dB gives 0, -15 gives 0.75 and 0 gives 1; levels beyond either end are held there.
    return juce::jlimit (0.0f, 1.0f, (dB + 60.0f) / 60.0f);
}
