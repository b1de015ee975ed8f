/*
 * Sets the widget colours once in the constructor and paints buttons, toggles and combo boxes from
 * the shared palette. The painters work in layers: the fill first, then the outline, then any dot,
 * text or arrow. They share one corner radius and one inset helper that keeps outlines inside the
 * component, and the fonts come from makeMeterFont.
 */
#include "MeterLookAndFeel.h"

#include "MeterFont.h"
#include "MeterPalette.h"

namespace
{
constexpr float cornerSize = 7.0f;

/** The rectangle one unit inside the given one, never negative in size. */
juce::Rectangle<float> insetByHalfUnit (float x, float y, float width, float height)
{
    // A line one unit wide is centred on its path, so a path half a unit in keeps the whole line
    // inside. An area of 100 by 30 at 0, 0 becomes 99 by 29 at 0.5, 0.5. Clamping at zero lets the
    // callers detect a tiny component with isEmpty.
    return { x + 0.5f, y + 0.5f, juce::jmax (width - 1.0f, 0.0f), juce::jmax (height - 1.0f, 0.0f) };
}

juce::Path makeDownArrow (float centreX, float centreY)
{
    // An open chevron, 8 units wide and 4 high around the given centre. The path is not closed, so
    // it has to be stroked, not filled.
    juce::Path arrow;
    arrow.startNewSubPath (centreX - 4.0f, centreY - 2.0f);
    arrow.lineTo (centreX, centreY + 2.0f);
    arrow.lineTo (centreX + 4.0f, centreY - 2.0f);
    return arrow;
}
} // namespace

MeterLookAndFeel::MeterLookAndFeel()
{
    setColour (juce::TextButton::buttonColourId, juce::Colour (0xff17243a));
    setColour (juce::TextButton::textColourOffId, MeterPalette::text);
    setColour (juce::ComboBox::backgroundColourId, MeterPalette::panel);
    setColour (juce::ComboBox::textColourId, MeterPalette::text);
    setColour (juce::ComboBox::outlineColourId, MeterPalette::border);
    setColour (juce::ComboBox::arrowColourId, MeterPalette::textMuted);
    setColour (juce::PopupMenu::backgroundColourId, MeterPalette::panel);
    setColour (juce::PopupMenu::textColourId, MeterPalette::text);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff285eac));
}

void MeterLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                             const juce::Colour& backgroundColour,
                                             bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto bounds = button.getLocalBounds().toFloat();
    const auto fillArea = insetByHalfUnit (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight());

    // A button too small to have an inside draws nothing rather than a stray outline.
    if (fillArea.isEmpty())
        return;

    auto fill = backgroundColour;

    // Pressed wins over hovered, because a button being pressed is normally under the mouse as
    // well.
    if (shouldDrawButtonAsDown)
        fill = fill.darker (0.15f);
    else if (shouldDrawButtonAsHighlighted)
        fill = fill.brighter (0.1f);

    g.setColour (fill);
    g.fillRoundedRectangle (fillArea, cornerSize);

    g.setColour (juce::Colours::white.withAlpha (shouldDrawButtonAsHighlighted ? 0.25f : 0.1f));
    // Inset a second time, so the light line lies on the fill and not around it: a 100 by 30
    // button has a 99 by 29 fill and a 98 by 28 outline.
    g.drawRoundedRectangle (insetByHalfUnit (fillArea.getX(), fillArea.getY(), fillArea.getWidth(), fillArea.getHeight()),
                            cornerSize, 1.0f);
}

void MeterLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto bounds = button.getLocalBounds().toFloat();
    const auto area = insetByHalfUnit (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight());

    if (area.isEmpty())
        return;

    const auto on = button.getToggleState();
    auto fill = on ? MeterPalette::accent.withAlpha (0.16f) : juce::Colour (0xff111e30);

    if (shouldDrawButtonAsDown)
        fill = fill.darker (0.15f);

    g.setColour (fill);
    g.fillRoundedRectangle (area, cornerSize);

    const auto outline = on ? MeterPalette::accent.withAlpha (0.6f) : MeterPalette::borderLight;
    // Hovering shows only in the outline here; the fill reacts to the toggle state and to being
    // pressed.
    g.setColour (shouldDrawButtonAsHighlighted ? outline.brighter (0.3f) : outline);
    g.drawRoundedRectangle (area, cornerSize, 1.0f);

    const auto height = area.getHeight();
    // The dot grows with the chip up to 8 units: a height of 20 gives 6, a height of 30 would give
    // 9 and is held at 8.
    const auto dotSize = juce::jmin (8.0f, height * 0.3f);
    const juce::Rectangle<float> dot (area.getX() + height * 0.45f, area.getCentreY() - dotSize / 2.0f, dotSize, dotSize);

    if (on)
    {
        g.setColour (MeterPalette::accent);
        g.fillEllipse (dot);
    }
    else
    {
        g.setColour (MeterPalette::textMuted);
        // Half a unit smaller on each side, so the ring's outer edge matches that of the filled
        // dot and the size does not jump on toggling.
        g.drawEllipse (dot.reduced (0.5f), 1.0f);
    }

    // Moving the left edge keeps the right one in place. At an area height of 30 the dot spans
    // 13.5 to 21.5 from the left, and the text starts at 30.5.
    const auto textArea = area.withLeft (dot.getRight() + height * 0.3f).withTrimmedRight (height * 0.3f);
    g.setColour (on ? MeterPalette::text : MeterPalette::textMuted);
    g.setFont (makeMeterFont (height * 0.46f, juce::Font::bold));
    // One line only; a long name may be squeezed to 80 percent of its width before it is
    // shortened.
    g.drawFittedText (button.getButtonText().toUpperCase(), textArea.toNearestInt(), juce::Justification::centredLeft, 1, 0.8f);
}

juce::Font MeterLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return makeMeterFont (15.0f, juce::Font::bold);
}

void MeterLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                                     int, int, int, int, juce::ComboBox&)
{
    const auto w = (float) width;
    const auto h = (float) height;

    g.setColour (juce::Colour (isButtonDown ? 0xff192e4b : 0xff111e30));
    // The fill covers the full component, while the outline is inset so that its outer half is not
    // clipped.
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, cornerSize);

    g.setColour (isButtonDown ? MeterPalette::accent : MeterPalette::borderLight);
    g.drawRoundedRectangle (insetByHalfUnit (0.0f, 0.0f, w, h), cornerSize, 1.0f);

    g.setColour (MeterPalette::textMuted);
    // The arrow keeps a fixed distance of 16 units from the right edge; the button rectangle
    // passed in is not used.
    g.strokePath (makeDownArrow (w - 16.0f, h * 0.5f), juce::PathStrokeType (1.4f));
}

juce::Font MeterLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return makeMeterFont (14.0f, juce::Font::plain);
}
