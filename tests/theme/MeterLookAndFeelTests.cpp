/*
 * Checks how MeterLookAndFeel paints buttons, combo boxes and option chips, and which colours and
 * fonts it hands out, without opening a window. A recording graphics context takes the place of a
 * real renderer: drawing calls reach it through juce::Graphics, and it stores the colour and
 * bounds of what is filled, in painting order. The tests then read those entries by index, so the
 * order of the layers is part of what they fix. The test for buttons that are too small draws into
 * a real image instead, as it looks for painted pixels.
 */
#include "theme/MeterFont.h"
#include "theme/MeterLookAndFeel.h"
#include "theme/MeterPalette.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
/** Collects what a drawing routine fills: one entry per filled path or
    rectangle, with the colour and the area in the caller's coordinates. */
class RecordingContext : public juce::LowLevelGraphicsContext
{
public:
    // Holds the bounding box of a filled shape, not its outline, so a rounded rectangle and a
    // plain one of the same extent give equal entries.
    struct Fill
    {
        juce::Colour colour;
        juce::Rectangle<float> area;
    };

    // In painting order: the tests take entry 0 as the background, 1 as its outline and 2 as the
    // arrow or dot.
    std::vector<Fill> fills;

    bool isVectorDevice() const override { return true; }
    // Moving the origin is a translation added to the transform, so it combines with earlier
    // scaling or offsets.
    void setOrigin (juce::Point<int> o) override { addTransform (juce::AffineTransform::translation (o.toFloat())); }
    // The new transform applies first, then the ones already set. After an origin of (10, 0) and a
    // scale of 2, the point (1, 1) becomes (2, 2) and lands at (12, 2).
    void addTransform (const juce::AffineTransform& t) override { state.transform = t.followedBy (state.transform); }
    float getPhysicalPixelScaleFactor() override { return 1.0f; }
    // Clipping is ignored. The clip calls answer that something is still visible, so drawing goes
    // on and shapes are recorded whole.
    bool clipToRectangle (const juce::Rectangle<int>&) override { return true; }
    bool clipToRectangleList (const juce::RectangleList<int>&) override { return true; }
    void excludeClipRectangle (const juce::Rectangle<int>&) override {}
    void clipToPath (const juce::Path&, const juce::AffineTransform&) override {}
    void clipToImageAlpha (const juce::Image&, const juce::AffineTransform&) override {}
    bool clipRegionIntersects (const juce::Rectangle<int>&) override { return true; }
    // Far larger than the components drawn here, so code that asks for the clip bounds finds no
    // reason to skip a shape.
    juce::Rectangle<int> getClipBounds() const override { return { 0, 0, 4000, 4000 }; }
    bool isClipEmpty() const override { return false; }
    // Saves transform, colour and font together. A restore needs an earlier save, because back()
    // on an empty vector is undefined.
    void saveState() override { saved.push_back (state); }
    void restoreState() override { state = saved.back(); saved.pop_back(); }
    void beginTransparencyLayer (float) override {}
    void endTransparencyLayer() override {}
    // Keeps the plain colour; the stops of a gradient are not recorded.
    void setFill (const juce::FillType& f) override { state.colour = f.colour; }
    void setOpacity (float) override {}
    void setInterpolationQuality (juce::Graphics::ResamplingQuality) override {}
    void fillRect (const juce::Rectangle<int>& r, bool) override { fillRect (r.toFloat()); }
    void fillRect (const juce::Rectangle<float>& r) override { record (r); }
    // A list gives one entry with the bounds around its rectangles, so it adds one to the count
    // whatever its length.
    void fillRectList (const juce::RectangleList<float>& list) override { record (list.getBounds()); }
    // A stroke also arrives here, as the path around the line, so its bounds include half the line
    // width on both sides.
    void fillPath (const juce::Path& p, const juce::AffineTransform& t) override { record (p.getBoundsTransformed (t)); }
    void drawImage (const juce::Image& i, const juce::AffineTransform& t) override { record (i.getBounds().toFloat().transformedBy (t)); }
    // The two ends become opposite corners of the area, so a level line is recorded with no
    // height.
    void drawLine (const juce::Line<float>& l) override { record ({ l.getStart(), l.getEnd() }); }
    void setFont (const juce::Font& f) override { state.font = f; }
    const juce::Font& getFont() override { return state.font; }
    // Text leaves no entry, so the counts the tests check are counts of shapes.
    void drawGlyph (int, const juce::AffineTransform&) override {}

private:
    struct State
    {
        juce::AffineTransform transform;
        juce::Colour colour;
        juce::Font font;
    };

    State state;
    std::vector<State> saved;

    // Transforms the area at the time of drawing, since the transform may change before a test
    // reads the entry.
    void record (juce::Rectangle<float> area) { fills.push_back ({ state.colour, area.transformedBy (state.transform) }); }
};

// Compares the four numbers one by one, and a mismatch does not stop the test, so a failure shows
// which of them are off.
void expectArea (juce::Rectangle<float> actual, juce::Rectangle<float> expected, float tolerance)
{
    EXPECT_NEAR (actual.getX(), expected.getX(), tolerance);
    EXPECT_NEAR (actual.getY(), expected.getY(), tolerance);
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), tolerance);
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), tolerance);
}

// One row of the button test: the two flags passed in, then the fill and the outline opacity they
// must produce.
struct ButtonState
{
    bool highlighted;
    bool down;
    juce::Colour fill;
    float outlineAlpha;
};

// Differs from the button colour the look-and-feel sets for itself, so a routine that ignored the
// colour it is given would fail the fill check.
const juce::Colour buttonColour { 0xff3479ef };
} // namespace

TEST (MeterLookAndFeel, ConstructorSetsTheMeterColours)
{
    MeterLookAndFeel lookAndFeel;

    const std::pair<int, juce::Colour> expected[] = {
        { juce::TextButton::buttonColourId, juce::Colour (0xff17243a) },
        { juce::TextButton::textColourOffId, MeterPalette::text },
        { juce::ComboBox::backgroundColourId, MeterPalette::panel },
        { juce::ComboBox::textColourId, MeterPalette::text },
        { juce::ComboBox::outlineColourId, MeterPalette::border },
        { juce::ComboBox::arrowColourId, MeterPalette::textMuted },
        { juce::PopupMenu::backgroundColourId, MeterPalette::panel },
        { juce::PopupMenu::textColourId, MeterPalette::text },
        { juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff285eac) },
    };

    // Compares ARGB numbers, which the test framework can print when they differ.
    for (const auto& [id, colour] : expected)
        EXPECT_EQ (lookAndFeel.findColour (id).getARGB(), colour.getARGB()) << "colour id " << id;
}

// The fill follows the press first: a button both highlighted and down is darkened, not
// brightened. The outline follows the highlight alone, at 0.25 opacity with it and 0.1 without,
// pressed or not.
TEST (MeterLookAndFeel, ButtonFillAndOutlineFollowTheState)
{
    const ButtonState states[] = {
        { false, false, buttonColour, 0.1f },
        { true, false, buttonColour.brighter (0.1f), 0.25f },
        { false, true, buttonColour.darker (0.15f), 0.1f },
        { true, true, buttonColour.darker (0.15f), 0.25f },
    };

    MeterLookAndFeel lookAndFeel;
    juce::TextButton button ("Reset");
    button.setSize (140, 36);

    for (const auto& state : states)
    {
        // A new context for each state, so the indexes below start again at 0.
        RecordingContext context;
        juce::Graphics g (context);
        lookAndFeel.drawButtonBackground (g, button, buttonColour, state.highlighted, state.down);

        // An assertion rather than an expectation, as reading entries 0 and 1 is valid only if
        // they exist.
        ASSERT_EQ (context.fills.size(), 2u);
        EXPECT_EQ (context.fills[0].colour.getARGB(), state.fill.getARGB())
            << "highlighted " << state.highlighted << ", down " << state.down;
        // Half a unit is left free on all sides: 140 - 1 = 139 wide and 36 - 1 = 35 high.
        expectArea (context.fills[0].area, { 0.5f, 0.5f, 139.0f, 35.0f }, 0.01f);

        // The outline must cover the same extent as the fill: its path runs from 1 to 139 across,
        // and half the line width takes that to 0.5 and 139.5.
        EXPECT_EQ (context.fills[1].colour.getARGB(), juce::Colours::white.withAlpha (state.outlineAlpha).getARGB());
        // A one-unit line around the rectangle one unit inside the edge.
        expectArea (context.fills[1].area, { 0.5f, 0.5f, 139.0f, 35.0f }, 0.05f);
    }
}

// With one unit of width or height, an inset of half a unit on both sides leaves 1 - 1 = 0, so
// there is nothing to fill and the outline must vanish too.
TEST (MeterLookAndFeel, ButtonTooNarrowForAnInsideDrawsNothing)
{
    MeterLookAndFeel lookAndFeel;
    juce::TextButton button ("Pause");

    for (const auto& size : { juce::Point<int> (1, 36), juce::Point<int> (140, 1), juce::Point<int> (0, 0) })
    {
        button.setSize (size.x, size.y);
        // Starts fully transparent, so alpha found afterwards comes from the drawing call.
        juce::Image image (juce::Image::ARGB, 4, 40, true);
        juce::Graphics g (image);
        lookAndFeel.drawButtonBackground (g, button, buttonColour, true, true);

        // Stops at the first painted pixel, which keeps one stray shape from filling the log with
        // failures.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << size.x << " x " << size.y << " at " << x << ", " << y;
    }
}

// Being open changes the background and the outline, while the arrow keeps the muted text colour
// in both cases.
TEST (MeterLookAndFeel, ComboBoxShowsWhetherItsMenuIsOpen)
{
    struct Case
    {
        bool open;
        juce::Colour fill;
        juce::Colour outline;
    };

    const Case cases[] = {
        { true, juce::Colour (0xff192e4b), MeterPalette::accent },
        { false, juce::Colour (0xff111e30), MeterPalette::borderLight },
    };

    MeterLookAndFeel lookAndFeel;
    juce::ComboBox box;

    for (const auto& c : cases)
    {
        RecordingContext context;
        juce::Graphics g (context);
        // The open flag travels in the argument JUCE calls isButtonDown; the four numbers after it
        // are the button area, here the whole box.
        lookAndFeel.drawComboBox (g, 206, 30, c.open, 0, 0, 206, 30, box);

        ASSERT_EQ (context.fills.size(), 3u);
        EXPECT_EQ (context.fills[0].colour.getARGB(), c.fill.getARGB()) << "open " << c.open;
        expectArea (context.fills[0].area, { 0.0f, 0.0f, 206.0f, 30.0f }, 0.01f);
        EXPECT_EQ (context.fills[1].colour.getARGB(), c.outline.getARGB()) << "open " << c.open;
        // The stroked outline has the same outer bounds as the box, so its line lies inside the
        // edge and is not cut off by the component.
        expectArea (context.fills[1].area, { 0.0f, 0.0f, 206.0f, 30.0f }, 0.05f);
        EXPECT_EQ (context.fills[2].colour.getARGB(), MeterPalette::textMuted.getARGB());
    }
}

TEST (MeterLookAndFeel, ComboBoxArrowPointsDownSixteenUnitsFromTheRight)
{
    struct Case
    {
        int width, height;
        juce::Point<float> tip;
    };

    // The tip lies at width - 16 and height / 2 + 2: for 160 x 24 that is (144, 14). The height of
    // 9 shows that halves are kept, as 4.5 + 2 = 6.5.
    const Case cases[] = { { 160, 24, { 144.0f, 14.0f } }, { 126, 30, { 110.0f, 17.0f } }, { 20, 9, { 4.0f, 6.5f } } };

    MeterLookAndFeel lookAndFeel;
    juce::ComboBox box;

    for (const auto& c : cases)
    {
        RecordingContext context;
        juce::Graphics g (context);
        lookAndFeel.drawComboBox (g, c.width, c.height, false, 0, 0, c.width, c.height, box);

        ASSERT_EQ (context.fills.size(), 3u);
        const auto arrow = context.fills[2].area;
        // The chevron spans 8 x 4 units above its tip; the 1.4-unit stroke
        // widens it by 0.7 at the open ends and up to 1 at the mitred tip.
        EXPECT_NEAR (arrow.getCentreX(), c.tip.x, 0.01f) << c.width << " x " << c.height;
        // The mitred point reaches about 0.7 x 1.414 = 0.99 below the tip, hence a limit of 1.1.
        EXPECT_GT (arrow.getBottom(), c.tip.y);
        EXPECT_LT (arrow.getBottom(), c.tip.y + 1.1f);
        // The arms slope at 45 degrees, so the square stroke ends reach 0.7 x 0.7071, about 0.5,
        // beyond the open ends, both upwards and sideways. For 160 x 24 the top is near 9.5 and
        // the width near 8.99.
        EXPECT_NEAR (arrow.getY(), c.tip.y - 4.0f - 0.5f, 0.3f);
        EXPECT_NEAR (arrow.getWidth(), 8.0f + 2.0f * 0.7f * 0.7071f, 0.3f);
    }
}

TEST (MeterLookAndFeel, ButtonTextIsBoldAndBoxTextPlainWhateverTheHeight)
{
    MeterLookAndFeel lookAndFeel;
    juce::TextButton button;
    juce::ComboBox box;

    // JUCE passes the button's height so that a font can scale with it; from 1 to 54 the size must
    // stay at 15.
    for (const auto height : { 1, 27, 36, 54 })
    {
        const auto buttonFont = lookAndFeel.getTextButtonFont (button, height);
        EXPECT_FLOAT_EQ (buttonFont.getHeight(), 15.0f);
        EXPECT_TRUE (buttonFont.isBold());
        EXPECT_EQ (buttonFont.getTypefaceName(), meterTypefaceName());
    }

    // The box was given no size, so its height is still zero when the font is asked for.
    const auto boxFont = lookAndFeel.getComboBoxFont (box);
    EXPECT_FLOAT_EQ (boxFont.getHeight(), 14.0f);
    EXPECT_FALSE (boxFont.isBold());
    EXPECT_EQ (boxFont.getTypefaceName(), meterTypefaceName());
}

TEST (MeterLookAndFeel, OptionChipIsLitInTheAccentOnlyWhileOn)
{
    MeterLookAndFeel lookAndFeel;
    juce::ToggleButton option ("Reset on play");
    option.setSize (136, 26);

    // The same button goes from off to on, so the second pass also shows that the colours follow
    // the current toggle state.
    for (const bool on : { false, true })
    {
        SCOPED_TRACE (on ? "on" : "off");
        option.setToggleState (on, juce::dontSendNotification);
        RecordingContext context;
        juce::Graphics g (context);
        lookAndFeel.drawToggleButton (g, option, false, false);

        // The chip, its outline, then the dot: filled while on, a ring while off.
        ASSERT_GE (context.fills.size(), 3u);
        // Inset by half a unit like the buttons: 136 x 26 becomes 135 x 25.
        expectArea (context.fills[0].area, { 0.5f, 0.5f, 135.0f, 25.0f }, 0.01f);
        EXPECT_EQ (context.fills[0].colour, on ? MeterPalette::accent.withAlpha (0.16f) : juce::Colour (0xff111e30));
        EXPECT_EQ (context.fills[2].colour, on ? MeterPalette::accent : MeterPalette::textMuted);
        EXPECT_LT (context.fills[2].area.getRight(), 30.0f) << "the dot sits at the left end";
    }
}
