/*
 * Shows the meter's settings in buttons and selectors and passes the user's choices to the owner
 * through std::function members. The owner constructs it, puts the controls into a window with
 * addTo, positions them with layOut and calls show whenever settings may have changed. Choices go
 * the other way: a JUCE callback checks the item ID or reads the toggle state, then calls the
 * matching handler if one is set. Nothing is stored here beyond what the controls display, and
 * show sends no notifications, so displaying a setting never reports it back as a choice.
 */
#include "MeterControls.h"

#include "profiles/TargetPresets.h"
#include "meter/WindowSize.h"
#include "theme/MeterPalette.h"

#include <algorithm>
#include <iterator>

namespace
{
// Selector items: item ID n stands for element n - 1.
constexpr float ceilingValues[] = { -1.0f, -2.0f, 0.0f };
// Kept in the order of ceilingValues, since an item's ID picks both its text and its value.
const char* const ceilingTexts[] = { "-1.0 dBTP", "-2.0 dBTP", "0.0 dBTP" };
constexpr int windowValues[] = { 10, 30, 60 };
const char* const windowTexts[] = { "10 sec", "30 sec", "60 sec" };

/** The item ID whose value equals the given one exactly, or 0 when none does. */
template <typename Value, size_t numItems>
int findItemId (const Value (&values)[numItems], Value value)
{
    // Looks for an exact match: 60 is at distance 2 in windowValues and gives ID 3, while 20
    // reaches the end and gives 0.
    const auto match = std::find (std::begin (values), std::end (values), value);
    return match == std::end (values) ? 0 : (int) std::distance (std::begin (values), match) + 1;
}

// Only the array's length is used. ID 0, a combo box without a selected item, is refused, so
// itemId - 1 is a valid index whenever this returns true.
template <typename Value, size_t numItems>
bool isItemId (const Value (&)[numItems], int itemId)
{
    return itemId >= 1 && itemId <= (int) numItems;
}

/** The target item showing this value, or 0 when no preset has it. */
int targetItemId (float target)
{
    // Index -1 for "no such preset" becomes ID 0, which showSetting takes as a request for free
    // text.
    return TargetPresets::indexOfTarget (target) + 1;
}

template <size_t numItems>
void addItems (juce::ComboBox& box, const char* const (&texts)[numItems])
{
    // Starts at ID 1, as juce::ComboBox keeps 0 for an empty selection.
    for (size_t i = 0; i < numItems; ++i)
        box.addItem (texts[i], (int) i + 1);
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

/** Calls the handler, when there is one, with the value of the chosen item. */
template <typename Value, size_t numItems>
void reportChoice (const juce::ComboBox& box, const Value (&values)[numItems], const std::function<void (Value)>& handler)
{
    // ID 2 in the window selector reports 30. Free text has ID 0 and reports nothing. Value is
    // deduced from the array and from the handler, so an array of float needs a handler taking
    // float.
    if (const auto id = box.getSelectedId(); isItemId (values, id) && handler)
        handler (values[id - 1]);
}

struct DesignRectangle
{
    int x, y, width, height;
};
} // namespace

MeterControls::MeterControls()
{
    // Leaves the controls without a parent or bounds; addTo and layOut supply those.
    setUpButtons();
    setUpSelectors();
    setUpTransportOptions();
    setUpTooltipsAndTitles();
}

void MeterControls::setUpButtons()
{
    pauseButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff3479ef));
    pauseButton.setColour (juce::TextButton::textColourOffId, MeterPalette::text);
    resetButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff17243a));

    // The member is looked up at the click, so the owner may set or replace the handler after
    // construction, and a click without one does nothing.
    pauseButton.onClick = [this] { if (onPauseClicked) onPauseClicked(); };
    resetButton.onClick = [this] { if (onResetClicked) onResetClicked(); };

    donateButton.setComponentID ("zevo.donate");
    donateButton.setTooltip ("Optional support for ZEVO. Show bank transfer QR details.");
    donateButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    donateButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff13243d));
    donateButton.setColour (juce::TextButton::textColourOffId, MeterPalette::accentLight);
    donateButton.onClick = [this] { if (onDonateClicked) onDonateClicked(); };
}

void MeterControls::setUpSelectors()
{
    // Until show() is called, the selectors show the default settings.
    for (int i = 0; i < TargetPresets::count; ++i)
        targetBox.addItem (TargetPresets::get (i).menuText, i + 1);

    // A default target without a preset falls back to the first item. The ceiling and window below
    // have no fallback: a default missing from their lists would leave the box without a
    // selection.
    targetBox.setSelectedId (juce::jmax (1, targetItemId (MeterSettings::defaultTarget)), juce::dontSendNotification);
    addItems (ceilingBox, ceilingTexts);
    ceilingBox.setSelectedId (findItemId (ceilingValues, MeterSettings::defaultPeakLimit), juce::dontSendNotification);
    addItems (windowBox, windowTexts);
    windowBox.setSelectedId (findItemId (windowValues, MeterSettings::defaultGraphWindow), juce::dontSendNotification);

    targetBox.onChange = [this]
    {
        // Targets come from TargetPresets instead of a local array, so this repeats the checks of
        // reportChoice with the preset count as the upper limit.
        if (const auto id = targetBox.getSelectedId(); id >= 1 && id <= TargetPresets::count && onTargetChosen)
            onTargetChosen (TargetPresets::get (id - 1).targetLufs);
    };

    ceilingBox.onChange = [this] { reportChoice (ceilingBox, ceilingValues, onCeilingChosen); };
    windowBox.onChange = [this] { reportChoice (windowBox, windowValues, onGraphWindowChosen); };
}

void MeterControls::setUpTransportOptions()
{
    const auto setUp = [] (juce::ToggleButton& button, const char* componentId, const char* tooltip,
                           const std::function<void (bool)>& handler)
    {
        button.setComponentID (componentId);
        button.setTooltip (tooltip);
        button.setClickingTogglesState (true);
        // Both captures refer to members of this object, not to copies, so a handler assigned
        // later is the one that gets called. Pass a member here: a lambda would become a temporary
        // std::function that is gone by the first click. The class cannot be copied, which keeps
        // the captured addresses valid.
        button.onClick = [&button, &handler] { if (handler) handler (button.getToggleState()); };
    };

    setUp (resetOnPlayButton, "zevo.reset-on-play",
           "Start a new measurement each time the host starts playback.",
           onResetOnPlayStartChanged);
    setUp (playingOnlyButton, "zevo.only-while-playing",
           "Measure only while the host plays. Stopped audio still passes through and moves the level bars.",
           onMeasureOnlyWhilePlayingChanged);
}

void MeterControls::setUpTooltipsAndTitles()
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

void MeterControls::addTo (juce::Component& parent)
{
    // The parent does not take ownership; the controls remain members of this object. Whatever the
    // owner adds to the parent afterwards lies on top of them.
    for (auto* control : std::initializer_list<juce::Component*> { &pauseButton, &resetButton, &targetBox,
                                                                   &ceilingBox, &windowBox, &donateButton,
                                                                   &resetOnPlayButton, &playingOnlyButton })
        parent.addAndMakeVisible (control);
}

void MeterControls::layOut (int width, int height)
{
    const auto sx = (float) width / (float) WindowSize::designWidth;
    const auto sy = (float) height / (float) WindowSize::designHeight;

    // At 936 x 612 both scales are 0.9, so the reset button's { 868, 633, 148, 36 } becomes { 781,
    // 570, 133, 32 } after rounding each number by itself.
    const auto place = [sx, sy] (juce::Component& control, DesignRectangle r)
    {
        control.setBounds (juce::roundToInt ((float) r.x * sx), juce::roundToInt ((float) r.y * sy),
                           juce::roundToInt ((float) r.width * sx), juce::roundToInt ((float) r.height * sy));
    };

    // The selectors and the two large buttons end at the same y, 669, within the lower band that
    // starts at 616. The header controls are centred on y 34, so a change of height there needs a
    // new y as well.
    place (targetBox, { 24, 639, 206, 30 });
    place (ceilingBox, { 248, 639, 126, 30 });
    place (windowBox, { 392, 639, 112, 30 });
    place (pauseButton, { 712, 633, 140, 36 });
    place (resetButton, { 868, 633, 148, 36 });
    place (donateButton, { 912, 19, 104, 30 });
    place (resetOnPlayButton, { 412, 21, 136, 26 });
    place (playingOnlyButton, { 556, 21, 172, 26 });
}

void MeterControls::show (const MeterSettings& settings, bool paused)
{
    // Without the check an unsupported window would give ID 0 and clear the selection.
    if (MeterSettings::isGraphWindow (settings.graphWindow))
        windowBox.setSelectedId (findItemId (windowValues, settings.graphWindow), juce::dontSendNotification);

    // A value that no item has exactly is shown with one decimal: a ceiling of -1.5 reads "-1.5
    // dBTP".
    showSetting (targetBox, targetItemId (settings.target), "Custom / " + juce::String (settings.target, 1) + " LUFS");
    showSetting (ceilingBox, findItemId (ceilingValues, settings.peakLimit), juce::String (settings.peakLimit, 1) + " dBTP");

    // With a notification the button would run its onClick and report the setting as the user's
    // choice.
    resetOnPlayButton.setToggleState (settings.resetOnPlayStart, juce::dontSendNotification);
    playingOnlyButton.setToggleState (settings.measureOnlyWhilePlaying, juce::dontSendNotification);
    pauseButton.setButtonText (paused ? "Resume" : "Pause");
}
