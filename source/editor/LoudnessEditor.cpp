/*
 * Runs the meter window. The constructor fills the controls from the processor's stored settings,
 * sizes the window and runs one refresh before the timer starts. Control handlers then store the
 * user's choices in the processor, and timerCallback reads the processor back 30 times a second,
 * so a setting changed elsewhere shows up the same way. Each refresh takes a snapshot, moves the
 * level bars and invalidates the regions that changed. paint draws from that snapshot over cached
 * chrome, which it renders again when its key differs. Positions are given on the design canvas
 * and scaled to the window.
 */
#include "LoudnessEditor.h"

#include "MeterPainter.h"
#include "MeterPalette.h"
#include "profiles/TargetPresets.h"
#include "processor/ZEVOLoudnessProcessor.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
// The limits are 0.9 and 1.5 times the 1040 x 680 design canvas, so both extremes have its aspect
// ratio. Changing one of the four numbers alone would set them against the fixed ratio in
// setUpSizeRules.
constexpr int minimumWidth = 936;
constexpr int maximumWidth = 1560;
constexpr int minimumHeight = 612;
constexpr int maximumHeight = 1020;

// The fall per refresh, not per second: at 30 refreshes a second a bar drops 19.5 dB each second.
// Changing the timer rate changes the fall speed too.
constexpr float barFallbackDb = 0.65f;
// A finite level from which a bar at negative infinity or NaN starts again.
constexpr float barRestartDb = -90.0f;

// Selector items: item ID n stands for element n - 1.
constexpr float ceilingValues[] = { -1.0f, -2.0f, 0.0f };
// Must keep the order of ceilingValues, because the same item ID picks the text here and the value
// there.
const char* const ceilingTexts[] = { "-1.0 dBTP", "-2.0 dBTP", "0.0 dBTP" };
constexpr int windowValues[] = { 10, 30, 60 };
const char* const windowTexts[] = { "10 sec", "30 sec", "60 sec" };

/** The item ID whose value equals the given one exactly, or 0 when none does. */
template <typename Value, size_t numItems>
int findItemId (const Value (&values)[numItems], Value value)
{
    // The comparison is exact, so a setting has to hold the very value of an item. 30 is found at
    // distance 1 in windowValues and gives ID 2; a ceiling of -1.5 reaches the end and gives 0.
    const auto match = std::find (std::begin (values), std::end (values), value);
    return match == std::end (values) ? 0 : (int) std::distance (std::begin (values), match) + 1;
}

// The array is passed for its length alone. A combo box reports ID 0 when no item is selected, and
// refusing it here lets callers index with itemId - 1.
template <typename Value, size_t numItems>
bool isItemId (const Value (&)[numItems], int itemId)
{
    return itemId >= 1 && itemId <= (int) numItems;
}

/** The target item showing this value, or 0 when no preset has it. */
int targetItemId (float target)
{
    // A missing preset comes back as index -1, which the added 1 turns into the "no item" ID 0.
    return TargetPresets::indexOfTarget (target) + 1;
}

template <size_t numItems>
void addItems (juce::ComboBox& box, const char* const (&texts)[numItems])
{
    // IDs start at 1 because juce::ComboBox reserves 0 for "nothing selected".
    for (size_t i = 0; i < numItems; ++i)
        box.addItem (texts[i], (int) i + 1);
}

bool isAllowedWidth (int width)
{
    return width >= minimumWidth && width <= maximumWidth;
}

int heightForWidth (int width)
{
    // The casts keep the division out of integer arithmetic, where 680 / 1040 would be 0. A width
    // of 936 gives 612, and 1000 gives 653.8, rounded to 654.
    return juce::roundToInt (width * (double) LoudnessEditor::designHeight / (double) LoudnessEditor::designWidth);
}

bool isGraphWindow (int seconds)
{
    return findItemId (windowValues, seconds) != 0;
}

/** Selects the item for a setting, or shows the setting as free text when no item has its value. */
void showSetting (juce::ComboBox& box, int itemId, const juce::String& customText)
{
    // setText repaints the box even when its text stays the same.
    if (itemId != 0)
        box.setSelectedId (itemId, juce::dontSendNotification);
    else if (box.getSelectedId() != 0 || box.getText() != customText)
        box.setText (customText, juce::dontSendNotification);
}

/** The static chrome: background, header and control bands, their dividers and the frame. */
juce::Image renderBackground()
{
    const auto width = LoudnessEditor::designWidth;
    const auto height = LoudnessEditor::designHeight;

    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);

    g.fillAll (MeterPalette::background);

    g.setColour (juce::Colour (0xff0a111d));
    g.fillRect (0, 0, width, 65);
    g.fillRect (0, 616, width, 64);

    // Drawn after the bands because the lower divider lies on the first row of the lower band; the
    // upper one takes row 65, just below the header's rows 0 to 64.
    g.setColour (MeterPalette::border);
    g.drawHorizontalLine (65, 0.0f, (float) width);
    g.drawHorizontalLine (616, 0.0f, (float) width);

    g.setColour (juce::Colour (0xff253651));
    g.drawRect (0, 0, width, height, 1);

    return image;
}

struct DesignRectangle
{
    int x, y, width, height;
};
} // namespace

LoudnessEditor::LoudnessEditor (ZEVOLoudnessProcessor& processorToShow)
    : juce::AudioProcessorEditor (processorToShow), processorRef (processorToShow)
{
    // A stored width outside the limits is clamped for opening, so 500 opens at 936.
    const auto startWidth = juce::jlimit (minimumWidth, maximumWidth, processorRef.editorWidth.load());

    // An unsupported stored window leaves the member's initial value. This has to happen before
    // setUpSelectors, which selects the item for graphWindowSeconds.
    if (const auto storedWindow = processorRef.graphWindow.load(); isGraphWindow (storedWindow))
        graphWindowSeconds = storedWindow;

    setLookAndFeel (&meterLookAndFeel);
    backgroundImage = renderBackground();

    setUpButtonColours();
    setUpSelectors();
    setUpButtons();
    setUpTransportOptions();
    setUpDonationPanel();
    setUpTooltipsAndTitles();
    addControls();
    // setSize in here calls resized, which places the controls, so it comes after they are set up
    // and added.
    setUpSizeRules (startWidth);

    // Fills the readings, bars and control texts before the first paint instead of one timer tick
    // later.
    timerCallback();
    // Turned on after the first refresh, since followStoredWidth may also resize the window. A
    // stored width of 500 therefore stays 500 after opening and is replaced by a later resize.
    storesWidth = true;
    startTimerHz (30);
}

LoudnessEditor::~LoudnessEditor()
{
    // Stopped first, so that no refresh runs while the window is being taken down.
    stopTimer();
    // The look and feel is a member, so the window lets go of it before it is destroyed.
    setLookAndFeel (nullptr);
}

void LoudnessEditor::setUpButtonColours()
{
    pauseButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff3479ef));
    pauseButton.setColour (juce::TextButton::textColourOffId, MeterPalette::text);
    resetButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff17243a));
}

void LoudnessEditor::setUpSelectors()
{
    for (int i = 0; i < TargetPresets::count; ++i)
        targetBox.addItem (TargetPresets::get (i).menuText, i + 1);

    // A target without a preset has ID 0, and jmax selects the first item for the moment. No
    // notification is sent, so the stored target stays as it is, and the constructor's first
    // refresh shows it as custom text.
    targetBox.setSelectedId (juce::jmax (1, targetItemId (processorRef.target.load())), juce::dontSendNotification);
    addItems (ceilingBox, ceilingTexts);
    ceilingBox.setSelectedId (juce::jmax (1, findItemId (ceilingValues, processorRef.peakLimit.load())), juce::dontSendNotification);

    targetBox.onChange = [this]
    {
        // The ID is 0 while the box shows a custom value as free text; nothing is stored then.
        if (const auto id = targetBox.getSelectedId(); id >= 1 && id <= TargetPresets::count)
            processorRef.target.store (TargetPresets::get (id - 1).targetLufs);
    };

    ceilingBox.onChange = [this]
    {
        if (const auto id = ceilingBox.getSelectedId(); isItemId (ceilingValues, id))
            processorRef.peakLimit.store (ceilingValues[id - 1]);
    };

    addItems (windowBox, windowTexts);
    windowBox.setSelectedId (findItemId (windowValues, graphWindowSeconds), juce::dontSendNotification);

    windowBox.onChange = [this]
    {
        if (const auto id = windowBox.getSelectedId(); isItemId (windowValues, id))
        {
            // The local copy makes the next paint use the new window at once. The store is needed
            // as well, because followGraphWindow would otherwise bring the old value back at the
            // next refresh.
            graphWindowSeconds = windowValues[id - 1];
            processorRef.graphWindow.store (graphWindowSeconds);
            repaint();
        }
    };
}

void LoudnessEditor::setUpButtons()
{
    pauseButton.onClick = [this]
    {
        processorRef.paused.store (! processorRef.paused.load());
        // Refreshes at once so that the button text follows the click. It is a full refresh, so
        // the bars also take one extra step down.
        timerCallback();
    };

    // Clears nothing itself: the request is a changed count, so a second click is a new request
    // even if the first is still pending.
    resetButton.onClick = [this] { processorRef.resetToken.fetch_add (1); };

    donateButton.setComponentID ("zevo.donate");
    donateButton.setTooltip ("Optional support for ZEVO. Show bank transfer QR details.");
    donateButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    donateButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff13243d));
    donateButton.setColour (juce::TextButton::textColourOffId, MeterPalette::accentLight);
    donateButton.onClick = [this] { donationPanel.show(); };
}

void LoudnessEditor::setUpTransportOptions()
{
    // The click handler keeps the addresses of the button and the option. Both outlive it: the
    // button owns the handler, and the option belongs to the processor, which a JUCE editor never
    // outlives.
    const auto setUp = [this] (juce::ToggleButton& button, const char* componentId, const char* tooltip,
                               std::atomic<bool>& option)
    {
        button.setComponentID (componentId);
        button.setTooltip (tooltip);
        // The button flips its state before onClick runs, so the handler reads the new choice.
        button.setClickingTogglesState (true);
        button.setToggleState (option.load(), juce::dontSendNotification);
        button.onClick = [toggle = &button, stored = &option] { stored->store (toggle->getToggleState()); };
    };

    setUp (resetOnPlayButton, "zevo.reset-on-play",
           "Start a new measurement each time the host starts playback.",
           processorRef.resetOnPlayStart);
    setUp (playingOnlyButton, "zevo.only-while-playing",
           "Measure only while the host plays. Stopped audio still passes through and moves the level bars.",
           processorRef.measureOnlyWhilePlaying);
}

void LoudnessEditor::setUpDonationPanel()
{
    donationPanel.onClose = [this] { closeDonationPanel(); };
    donationPanel.onCopyText = [] (const juce::String& text) { juce::SystemClipboard::copyTextToClipboard (text); };
}

void LoudnessEditor::setUpTooltipsAndTitles()
{
    pauseButton.setTooltip ("Pause or resume analysis. Audio keeps passing through.");
    resetButton.setTooltip ("Clear all measurements and start a new reading.");
    targetBox.setTooltip ("Visual reference only. This does not change the audio level.");
    ceilingBox.setTooltip ("Warning threshold for maximum true peak.");
    targetBox.setTitle ("Loudness target");
    ceilingBox.setTitle ("True peak ceiling");
    windowBox.setTitle ("Graph window");
    windowBox.setTooltip ("Display the last 10, 30 or 60 measured seconds. The overview always shows 60 seconds.");
}

void LoudnessEditor::addControls()
{
    for (auto* control : std::initializer_list<juce::Component*> { &pauseButton, &resetButton, &targetBox,
                                                                   &ceilingBox, &windowBox, &donateButton,
                                                                   &resetOnPlayButton, &playingOnlyButton })
        addAndMakeVisible (control);

    // Added last and hidden, so that it lies over the controls once it is shown.
    addChildComponent (donationPanel);
}

void LoudnessEditor::setUpSizeRules (int startWidth)
{
    setResizable (true, true);
    // The ratio and the limits are in place before setSize, so the first size already obeys them.
    getConstrainer()->setFixedAspectRatio ((double) designWidth / (double) designHeight);
    setResizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    setSize (startWidth, heightForWidth (startWidth));
}

// The one description of the current refresh, handed to both painting and drawnRegions, so that
// what is compared for changes is what gets painted.
MeterPaintState LoudnessEditor::paintState() const noexcept
{
    return { processorRef, backgroundImage, readings, barLevelDb, graphWindowSeconds, &windowChrome, &historyBackdrop };
}

void LoudnessEditor::paint (juce::Graphics& g)
{
    // Rendered here rather than on every resize, so that a window opening or
    // being dragged larger renders it only at the sizes it is painted at.
    const ChromeKey key { getWidth(), getHeight(), processorRef.target.load(), graphWindowSeconds,
                          processorRef.getTotalNumInputChannels() };

    if (key != windowChromeKey)
    {
        windowChrome = renderWindowChrome (paintState(), getWidth(), getHeight());
        // Made from the chrome just rendered, so it has to follow that line. The key is stored
        // last, once both images match it.
        historyBackdrop = renderHistoryBackdrop (windowChrome);
        windowChromeKey = key;
    }

    // Builds the state again, after the images may have been replaced.
    paintMeter (g, paintState(), getWidth(), getHeight());
}

void LoudnessEditor::resized()
{
    // Storing the width keeps followStoredWidth from undoing a resize at the next refresh. A width
    // outside the limits is not stored, so that refresh returns the window to the stored width if
    // that one is allowed.
    if (storesWidth && isAllowedWidth (getWidth()))
        processorRef.editorWidth.store (getWidth());

    const auto sx = (float) getWidth() / (float) designWidth;
    const auto sy = (float) getHeight() / (float) designHeight;

    // Position and size are scaled and rounded separately. At 1560 wide sx is 1.5, so the target
    // box's x of 24 becomes 36 and its width of 206 becomes 309.
    const auto place = [sx, sy] (juce::Component& child, DesignRectangle r)
    {
        child.setBounds (juce::roundToInt ((float) r.x * sx), juce::roundToInt ((float) r.y * sy),
                         juce::roundToInt ((float) r.width * sx), juce::roundToInt ((float) r.height * sy));
    };

    place (targetBox, { 24, 639, 206, 30 });
    place (ceilingBox, { 248, 639, 126, 30 });
    place (windowBox, { 392, 639, 112, 30 });
    place (pauseButton, { 712, 633, 140, 36 });
    place (resetButton, { 868, 633, 148, 36 });
    place (donateButton, { 912, 19, 104, 30 });
    place (resetOnPlayButton, { 412, 21, 136, 26 });
    place (playingOnlyButton, { 556, 21, 172, 26 });

    // Covers the window at its real size, so it is not scaled.
    donationPanel.setBounds (getLocalBounds());
}

// The order matters. The width is settled before regions are scaled to the window, the snapshot is
// taken before the bars read it, and a restart comes before the normal fall. The repaint request
// comes last, when the state it compares is complete.
void LoudnessEditor::timerCallback()
{
    followGraphWindow();
    followStoredWidth();
    readings = processorRef.getSnapshot();
    restartBarsAfterReset();
    advanceLevelBars();
    followTargetAndCeiling();
    followTransportOptions();
    pauseButton.setButtonText (processorRef.paused.load() ? "Resume" : "Pause");
    repaintChangedRegions();
}

void LoudnessEditor::repaintChangedRegions()
{
    const auto canvasToWindow = juce::AffineTransform::scale ((float) getWidth() / (float) designWidth,
                                                              (float) getHeight() / (float) designHeight);
    // Emptied first, so that the list describes this refresh alone.
    repaintedByLastRefresh.clear();

    // Rounding outwards keeps partly covered pixels in the repaint: at scale 0.9 an area starting
    // at x 15 begins at 13.5 and is repainted from 13. The intersection cuts off what rounding
    // pushes past the window's edge.
    for (const auto& area : drawnRegions.takeChangedAreas (paintState()))
        repaintedByLastRefresh.add (area.transformedBy (canvasToWindow).getSmallestIntegerContainer()
                                        .getIntersection (getLocalBounds()));

    for (const auto& area : repaintedByLastRefresh)
        repaint (area);
}

void LoudnessEditor::followGraphWindow()
{
    const auto seconds = processorRef.graphWindow.load();

    // An unsupported value is ignored, and the graph keeps the window it had.
    if (! isGraphWindow (seconds))
        return;

    graphWindowSeconds = seconds;
    windowBox.setSelectedId (findItemId (windowValues, seconds), juce::dontSendNotification);
}

void LoudnessEditor::followStoredWidth()
{
    const auto width = processorRef.editorWidth.load();

    // Skipping an equal width ends the loop: setSize calls resized, which stores this same width,
    // and the next refresh finds nothing to do.
    if (isAllowedWidth (width) && width != getWidth())
        setSize (width, heightForWidth (width));
}

void LoudnessEditor::restartBarsAfterReset()
{
    const auto generation = processorRef.historyGeneration.load();

    if (generation == seenHistoryGeneration)
        return;

    seenHistoryGeneration = generation;

    for (int channel = 0; channel < MeterSnapshot::maxChannels; ++channel)
        barLevelDb[channel] = readings.samplePeakDbfs[channel];
}

void LoudnessEditor::advanceLevelBars()
{
    for (int channel = 0; channel < MeterSnapshot::maxChannels; ++channel)
    {
        auto& bar = barLevelDb[channel];
        // A bar at -10 dB falls to -10.65 unless the reading is higher; a reading of -5 lifts it
        // to -5 at once. The finite restart matters for NaN, which would survive both the
        // subtraction and jmax and freeze the bar.
        bar = std::isfinite (bar) ? bar - barFallbackDb : barRestartDb;
        bar = juce::jmax (bar, readings.samplePeakDbfs[channel]);
    }
}

void LoudnessEditor::followTargetAndCeiling()
{
    const auto target = processorRef.target.load();
    const auto ceiling = processorRef.peakLimit.load();

    // A target of -17.3 without a preset reads "Custom / -17.3 LUFS". The ceiling's free text has
    // no prefix, so -1.04 looks like the item "-1.0 dBTP" although no item is selected.
    showSetting (targetBox, targetItemId (target), "Custom / " + juce::String (target, 1) + " LUFS");
    showSetting (ceilingBox, findItemId (ceilingValues, ceiling), juce::String (ceiling, 1) + " dBTP");
}

void LoudnessEditor::followTransportOptions()
{
    // Set without notification, so that following the processor is not taken for a click.
    resetOnPlayButton.setToggleState (processorRef.resetOnPlayStart.load(), juce::dontSendNotification);
    playingOnlyButton.setToggleState (processorRef.measureOnlyWhilePlaying.load(), juce::dontSendNotification);
}

void LoudnessEditor::closeDonationPanel()
{
    donationPanel.setVisible (false);

    // Hands the keyboard back to the button that opened the panel. A component that is not on
    // screen cannot take the focus, hence the check.
    if (isShowing())
        donateButton.grabKeyboardFocus();
}
