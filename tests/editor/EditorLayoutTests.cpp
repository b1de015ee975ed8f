/*
 * Opens the editor on a processor and checks what a host and a user see of its layout: window
 * size, child rectangles, control texts, stacking order and painted background. Stored width and
 * window act on each other: the stored value sets the size at opening and again at a refresh,
 * while a resize within the limits is stored in turn. Several tests therefore read the settings
 * back, so that a corrected size is not taken for a chosen one. Rectangles start from a 1040 x 680
 * canvas and scale with the window.
 */
#include "EditorTestSupport.h"

#include "theme/MeterPalette.h"

#include <climits>

namespace
{
struct ChildBounds
{
    const char* child;
    juce::Rectangle<int> bounds;
};

juce::Component& findControl (LoudnessEditor& editor, const juce::String& name)
{
    if (name == "targetBox")
        return findSelector (editor, "Loudness target");
    if (name == "ceilingBox")
        return findSelector (editor, "True peak ceiling");
    if (name == "windowBox")
        return findSelector (editor, "Graph window");
    if (name == "pauseButton")
        return findButton (editor, "Pause");
    if (name == "resetButton")
        return findButton (editor, "Reset");
    if (name == "resetOnPlayButton")
        return findOption (editor, "zevo.reset-on-play");
    if (name == "playingOnlyButton")
        return findOption (editor, "zevo.only-while-playing");

    // "donateButton" has no branch of its own and is reached by falling through, so a new control
    // name needs its branch above this line.
    return *editor.findChildWithID ("zevo.donate");
}
} // namespace

TEST (EditorLayout, WindowOpensAtTheStoredWidthWithinTheLimits)
{
    struct Case
    {
        int storedWidth;
        int width, height;
    };

    // The width is held between 936 and 1560, and the height follows as width * 680 / 1040,
    // rounded: 1200 gives 784.6, so 785. The values 935 and 1561 miss the limits by one, and zero
    // and negative widths open at the minimum rather than at 1040.
    const Case cases[] = {
        { 1040, 1040, 680 }, { 936, 936, 612 },   { 1560, 1560, 1020 }, { 1200, 1200, 785 },
        { 935, 936, 612 },   { 1561, 1560, 1020 }, { 0, 936, 612 },     { -40, 936, 612 },
        { INT_MAX, 1560, 1020 },
    };

    for (const auto& c : cases)
    {
        const StoredSettings settings { -14.0f, -1.0f, 60, c.storedWidth };
        OpenEditor open (settings);

        EXPECT_EQ (open.editor->getWidth(), c.width) << "stored " << c.storedWidth;
        EXPECT_EQ (open.editor->getHeight(), c.height) << "stored " << c.storedWidth;
        // A width outside the limits is shown clamped but never written back.
        EXPECT_EQ (StoredSettings::readFrom (open.processor), settings);

        // A refresh fits the window to the stored width again, so it too must clamp 1561 to 1560
        // without storing the result.
        open.refresh();
        EXPECT_EQ (StoredSettings::readFrom (open.processor), settings);
        EXPECT_EQ (open.editor->getWidth(), c.width) << "stored " << c.storedWidth;
    }
}

TEST (EditorLayout, HostMayResizeWithinTheLimitsAtTheCanvasProportion)
{
    OpenEditor open;
    auto* constrainer = open.editor->getConstrainer();

    ASSERT_NE (constrainer, nullptr);
    EXPECT_TRUE (open.editor->isResizable());
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1040.0 / 680.0);
    EXPECT_EQ (constrainer->getMinimumWidth(), 936);
    EXPECT_EQ (constrainer->getMinimumHeight(), 612);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1560);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1020);
}

TEST (EditorLayout, OpeningAndClosingLeavesEveryStoredSettingAlone)
{
    // Many of these values cannot be picked in the editor: -18, -36 and -5 are not among the
    // target choices, nor 45 and 0 among the graph windows, and the widths 1561 and 900 lie
    // outside the limits. Filling the selectors must not replace such a value with the nearest
    // choice.
    const StoredSettings cases[] = {
        { -14.0f, -1.0f, 60, 1040 }, { -18.0f, -0.5f, 10, 1200 }, { -36.0f, -6.0f, 30, 936 },
        { -5.0f, 0.0f, 45, 1561 },   { -23.0f, -2.0f, 0, 900 },
    };

    for (const auto& settings : cases)
    {
        ZEVOLoudnessProcessor processor;
        settings.writeTo (processor);
        // The caller owns the editor that createEditor() returns. It is destroyed within this
        // statement, before the processor, so the comparison below covers both opening and
        // closing.
        std::unique_ptr<juce::AudioProcessorEditor> (processor.createEditor()).reset();
        EXPECT_EQ (StoredSettings::readFrom (processor), settings);
    }
}

TEST (EditorLayout, ChildrenTakeTheirDesignRectanglesScaledToTheWindow)
{
    struct Case
    {
        int width, height;
        std::vector<ChildBounds> expected;
    };

    // Horizontal values scale by width / 1040 and vertical ones by height / 680. The two differ
    // slightly at 1200 x 785: y = 639 gives 737.67 and so 738 by height, where the width's factor
    // would give 737. Halves round to the even neighbour, as at 1560 x 1020, where 639 becomes
    // 958.5 and then 958, but 633 becomes 949.5 and then 950.
    const Case cases[] = {
        { 1040, 680, { { "targetBox", { 24, 639, 206, 30 } }, { "ceilingBox", { 248, 639, 126, 30 } },
                       { "windowBox", { 392, 639, 112, 30 } }, { "pauseButton", { 712, 633, 140, 36 } },
                       { "resetButton", { 868, 633, 148, 36 } }, { "donateButton", { 912, 19, 104, 30 } },
                       { "resetOnPlayButton", { 412, 21, 136, 26 } }, { "playingOnlyButton", { 556, 21, 172, 26 } } } },
        { 1560, 1020, { { "targetBox", { 36, 958, 309, 45 } }, { "ceilingBox", { 372, 958, 189, 45 } },
                        { "windowBox", { 588, 958, 168, 45 } }, { "pauseButton", { 1068, 950, 210, 54 } },
                        { "resetButton", { 1302, 950, 222, 54 } }, { "donateButton", { 1368, 28, 156, 45 } },
                        { "resetOnPlayButton", { 618, 32, 204, 39 } }, { "playingOnlyButton", { 834, 32, 258, 39 } } } },
        { 936, 612, { { "targetBox", { 22, 575, 185, 27 } }, { "ceilingBox", { 223, 575, 113, 27 } },
                      { "windowBox", { 353, 575, 101, 27 } }, { "pauseButton", { 641, 570, 126, 32 } },
                      { "resetButton", { 781, 570, 133, 32 } }, { "donateButton", { 821, 17, 94, 27 } },
                      { "resetOnPlayButton", { 371, 19, 122, 23 } }, { "playingOnlyButton", { 500, 19, 155, 23 } } } },
        { 1200, 785, { { "targetBox", { 28, 738, 238, 35 } }, { "pauseButton", { 822, 731, 162, 42 } },
                       { "donateButton", { 1052, 22, 120, 35 } } } },
    };

    OpenEditor open;

    for (const auto& c : cases)
    {
        open.editor->setSize (c.width, c.height);

        for (const auto& [child, bounds] : c.expected)
            EXPECT_EQ (findControl (*open.editor, child).getBounds(), bounds) << child << " at " << c.width << " x " << c.height;

        EXPECT_EQ (findDonationPanel (*open.editor).getBounds(), open.editor->getLocalBounds());
    }
}

TEST (EditorLayout, ResizingWithinTheLimitsStoresTheWidthAndTheRefreshUndoesOthers)
{
    OpenEditor open;

    open.editor->setSize (1300, 850);
    EXPECT_EQ (open.processor.getSettings().getEditorWidth(), 1300);

    // setSize() does not pass through the constrainer, so it can force sizes that a host's resize
    // should not reach. Such a size must leave the stored 1300 alone, and the refresh returns to
    // it, with the height 1300 * 680 / 1040 = 850. The donation panel has to cover the window even
    // in between.
    for (const auto& forced : { juce::Point<int> (1700, 1111), juce::Point<int> (935, 611), juce::Point<int> (0, 0) })
    {
        open.editor->setSize (forced.x, forced.y);
        EXPECT_EQ (open.processor.getSettings().getEditorWidth(), 1300) << forced.toString();
        EXPECT_EQ (findDonationPanel (*open.editor).getBounds(), open.editor->getLocalBounds());

        open.refresh();
        EXPECT_EQ (open.editor->getBounds().getWidth(), 1300);
        EXPECT_EQ (open.editor->getBounds().getHeight(), 850);
    }
}

TEST (EditorLayout, ControlsCarryTheirTextsTooltipsTitlesAndColours)
{
    OpenEditor open;
    auto& editor = *open.editor;

    auto& pause = findButton (editor, "Pause");
    auto& reset = findButton (editor, "Reset");
    auto& donate = findButton (editor, "Donate");

    EXPECT_EQ (pause.getTooltip(), "Pause or resume analysis. Audio keeps passing through.");
    EXPECT_EQ (reset.getTooltip(), "Clear all measurements and start a new reading.");
    EXPECT_EQ (donate.getTooltip(), "Optional support for ZEVO. Show bank transfer QR details.");
    EXPECT_EQ (donate.getComponentID(), "zevo.donate");
    EXPECT_EQ (donate.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    EXPECT_EQ (pause.findColour (juce::TextButton::buttonColourId).getARGB(), 0xff3479efu);
    EXPECT_EQ (pause.findColour (juce::TextButton::textColourOffId), MeterPalette::text);
    EXPECT_EQ (reset.findColour (juce::TextButton::buttonColourId).getARGB(), 0xff17243au);
    EXPECT_EQ (donate.findColour (juce::TextButton::buttonColourId).getARGB(), 0xff13243du);
    EXPECT_EQ (donate.findColour (juce::TextButton::textColourOffId), MeterPalette::accentLight);

    EXPECT_EQ (findOption (editor, "zevo.reset-on-play").getTooltip(),
               "Start a new measurement each time the host starts playback.");
    EXPECT_EQ (findOption (editor, "zevo.only-while-playing").getTooltip(),
               "Measure only while the host plays. Stopped audio still passes through and moves the level bars.");

    struct SelectorCase
    {
        const char* title;
        const char* tooltip;
        juce::StringArray items;
    };

    const SelectorCase selectors[] = {
        { "Loudness target", "Visual reference only. This does not change the audio level.",
          { "Music  /  -14 LUFS", "Voice  /  -16 LUFS", "Broadcast  /  -23 LUFS", "Loud mix  /  -9 LUFS" } },
        { "True peak ceiling", "Warning threshold for maximum true peak.", { "-1.0 dBTP", "-2.0 dBTP", "0.0 dBTP" } },
        { "Graph window", "Display the last 10, 30 or 60 measured seconds. The overview always shows 60 seconds.",
          { "10 sec", "30 sec", "60 sec" } },
    };

    for (const auto& selector : selectors)
    {
        auto& box = findSelector (editor, selector.title);
        EXPECT_EQ (box.getTooltip(), selector.tooltip);
        EXPECT_TRUE (box.getName().isEmpty());
        ASSERT_EQ (box.getNumItems(), selector.items.size()) << selector.title;

        for (int i = 0; i < box.getNumItems(); ++i)
        {
            // Item IDs start at 1 because a JUCE ComboBox reserves 0 for having nothing selected.
            EXPECT_EQ (box.getItemId (i), i + 1);
            EXPECT_EQ (box.getItemText (i), selector.items[i]);
        }
    }
}

TEST (EditorLayout, DonationPanelStartsHiddenAboveEveryControl)
{
    OpenEditor open;
    auto& editor = *open.editor;
    auto& panel = findDonationPanel (editor);

    EXPECT_FALSE (panel.isVisible());
    // Compared by address: both must use the very same object, whether the panel inherits it from
    // the editor or has it set.
    EXPECT_EQ (&editor.getLookAndFeel(), &panel.getLookAndFeel());

    // Listed from back to front, since a child with a higher index is drawn later and receives
    // clicks first. The panel has to come last, or controls would show through it and stay
    // clickable while it is open.
    const juce::Component* inOrder[] = { &findButton (editor, "Pause"), &findButton (editor, "Reset"),
                                         &findSelector (editor, "Loudness target"),
                                         &findSelector (editor, "True peak ceiling"),
                                         &findSelector (editor, "Graph window"), &findButton (editor, "Donate"),
                                         &findOption (editor, "zevo.reset-on-play"),
                                         &findOption (editor, "zevo.only-while-playing"), &panel };

    for (size_t i = 1; i < std::size (inOrder); ++i)
        EXPECT_LT (editor.getIndexOfChildComponent (inOrder[i - 1]), editor.getIndexOfChildComponent (inOrder[i]));

    // Stops one short of the end, because the last entry is the panel, which starts hidden.
    for (size_t i = 0; i + 1 < std::size (inOrder); ++i)
        EXPECT_TRUE (inOrder[i]->isVisible());
}

TEST (EditorLayout, BackgroundHoldsTheBandsDividersAndFrame)
{
    OpenEditor open;
    const auto& image = open.editor->getBackgroundImage();

    ASSERT_EQ (image.getFormat(), juce::Image::RGB);
    ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 1040, 680));

    // Rows 64 and 66 hold the upper divider to the single row 65, while 615 and 616 fix where the
    // lower one begins. The last four probes lie on the outermost rows and columns, where the
    // frame must win over the bands and the body.
    const std::pair<juce::Point<int>, juce::uint32> probes[] = {
        { { 500, 30 }, 0xff0a111d },  { { 500, 64 }, 0xff0a111d },  { { 500, 65 }, 0xff203049 },
        { { 500, 66 }, 0xff070b12 },  { { 500, 300 }, 0xff070b12 }, { { 500, 615 }, 0xff070b12 },
        { { 500, 616 }, 0xff203049 }, { { 500, 650 }, 0xff0a111d }, { { 0, 300 }, 0xff253651 },
        { { 1039, 300 }, 0xff253651 }, { { 500, 0 }, 0xff253651 },  { { 500, 679 }, 0xff253651 },
    };

    for (const auto& [position, colour] : probes)
        EXPECT_EQ (image.getPixelAt (position.x, position.y).getARGB(), colour) << position.toString();
}

TEST (EditorLayout, PaintScalesTheBackgroundToTheWindow)
{
    OpenEditor open;
    open.editor->setSize (1560, 1020);

    // Cleared to black at the start, so a spot that paint() leaves out reads 0xff000000 and
    // matches none of the expected colours. Only the editor's own paint() is called, so no child
    // component can cover the probed points.
    juce::Image window (juce::Image::RGB, 1560, 1020, true);
    {
        // The block ends the Graphics context before the pixels are read, so that any drawing
        // still pending reaches the image.
        juce::Graphics g (window);
        open.editor->paint (g);
    }

    // Canvas points (500, 30), (684, 300) (between the cards) and (500, 650), one and a half times as far out.
    EXPECT_EQ (window.getPixelAt (750, 45).getARGB(), 0xff0a111du);
    EXPECT_EQ (window.getPixelAt (1026, 450).getARGB(), 0xff070b12u);
    EXPECT_EQ (window.getPixelAt (750, 975).getARGB(), 0xff0a111du);
}
