/*
 * Drives a real editor and processor without a visible window or a running timer, and checks
 * traffic in both directions. A test changes the processor as a host or the analysis would, calls
 * refresh, then reads the controls, bar levels and readings the editor now shows. Clicks go the
 * other way: a handler is called directly and the processor's settings, pause state or reset token
 * are read at once. Changes made on the processor are checked after a refresh, so a test that
 * leaves out that call would look at the previous state.
 */
#include "EditorTestSupport.h"

#include "DonationDetails.h"

#include <cmath>
#include <limits>

namespace
{
// The level of digital silence in dB, which no finite peak can stand for.
constexpr float minusInfinity = -std::numeric_limits<float>::infinity();

// What a selector shows, as the pair that has to agree. An ID of 0 with text means that the stored
// value matches no item and is shown as custom text.
struct SelectorView
{
    int selectedId;
    juce::String text;

    static SelectorView of (juce::ComboBox& box) { return { box.getSelectedId(), box.getText() }; }
};

// Works on a copy of the current snapshot, so readings other than the first two peaks keep their
// values. The editor sees the result at its next refresh.
void publishPeaks (ZEVOLoudnessProcessor& processor, float left, float right)
{
    auto snapshot = processor.getSnapshot();
    snapshot.samplePeakDbfs[0] = left;
    snapshot.samplePeakDbfs[1] = right;
    snapshot.valid = true;
    processor.getReadings().set (snapshot);
}

/** What the analysis thread leaves behind after a reset: cleared readings, a new history generation. */
void clearLikeAReset (ZEVOLoudnessProcessor& processor)
{
    processor.getReadings().set (MeterSnapshot::cleared());
    processor.getHistory().clear();
}
} // namespace

TEST (EditorRefresh, SelectorsShowStoredSettingsFromTheFirstPaintAndFollowRestores)
{
    struct Case
    {
        StoredSettings settings;
        SelectorView target, ceiling, window;
        int graphWindowSeconds;
    };

    // The stored value and the shown one may differ. A stored window of 45 or 0 seconds has no
    // item, so the selector shows "60 sec" and the graph spans 60, while a target of -18 keeps its
    // value and is shown as custom text with ID 0.
    const Case cases[] = {
        { { -14.0f, -1.0f, 60, 1040 }, { 1, "Music  /  -14 LUFS" }, { 1, "-1.0 dBTP" }, { 3, "60 sec" }, 60 },
        { { -23.0f, 0.0f, 30, 1040 }, { 3, "Broadcast  /  -23 LUFS" }, { 3, "0.0 dBTP" }, { 2, "30 sec" }, 30 },
        { { -18.0f, -0.5f, 10, 1040 }, { 0, "Custom / -18.0 LUFS" }, { 0, "-0.5 dBTP" }, { 1, "10 sec" }, 10 },
        { { -9.0f, -2.0f, 45, 1040 }, { 4, "Loud mix  /  -9 LUFS" }, { 2, "-2.0 dBTP" }, { 3, "60 sec" }, 60 },
        { { -36.0f, -6.0f, 0, 1040 }, { 0, "Custom / -36.0 LUFS" }, { 0, "-6.0 dBTP" }, { 3, "60 sec" }, 60 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::PrintToString (c.settings));

        // Shared by both routes below, so opening with settings and restoring them later must end
        // in the same picture.
        const auto check = [&c] (LoudnessEditor& editor)
        {
            const auto target = SelectorView::of (findSelector (editor, "Loudness target"));
            const auto ceiling = SelectorView::of (findSelector (editor, "True peak ceiling"));
            const auto window = SelectorView::of (findSelector (editor, "Graph window"));

            EXPECT_EQ (target.selectedId, c.target.selectedId);
            EXPECT_EQ (target.text, c.target.text);
            EXPECT_EQ (ceiling.selectedId, c.ceiling.selectedId);
            EXPECT_EQ (ceiling.text, c.ceiling.text);
            EXPECT_EQ (window.selectedId, c.window.selectedId);
            EXPECT_EQ (window.text, c.window.text);
            EXPECT_EQ (editor.getGraphWindowSeconds(), c.graphWindowSeconds);
        };

        // No refresh is asked for here, so the selectors must be right as soon as the editor is
        // open.
        OpenEditor openedWithSettings (c.settings);
        check (*openedWithSettings.editor);

        // The same settings restored by the host while the window is open.
        OpenEditor restoredLater;
        // This editor opened with other settings, so its selectors have to follow the processor on
        // refresh.
        c.settings.writeTo (restoredLater.processor);
        restoredLater.refresh();
        check (*restoredLater.editor);
        // Showing must not round what is stored: 45 stays 45 in the processor although the
        // selector reads "60 sec".
        EXPECT_EQ (StoredSettings::readFrom (restoredLater.processor), c.settings);
    }
}

TEST (EditorRefresh, PickingAnItemStoresItsExactValue)
{
    struct Case
    {
        const char* selector;
        int itemId;
        StoredSettings expected;
    };

    // Every pick starts from settings that match no item; a stored graph
    // window of 45 already shows as "60 sec", so picking that starts from 10.
    const StoredSettings unmatched { -18.0f, -0.5f, 45, 1040 };
    // A ComboBox sends no change message when the chosen item is already selected, so picking "60
    // sec" from a stored 45 would store nothing. Starting at 10 makes the pick a real change.
    const StoredSettings tenSeconds { -18.0f, -0.5f, 10, 1040 };

    // In each row the expected settings differ from the starting ones in the picked field alone,
    // so a pick that disturbs a neighbouring setting fails too.
    const std::pair<StoredSettings, Case> cases[] = {
        { unmatched, { "Loudness target", 1, { -14.0f, -0.5f, 45, 1040 } } },
        { unmatched, { "Loudness target", 2, { -16.0f, -0.5f, 45, 1040 } } },
        { unmatched, { "Loudness target", 3, { -23.0f, -0.5f, 45, 1040 } } },
        { unmatched, { "Loudness target", 4, { -9.0f, -0.5f, 45, 1040 } } },
        { unmatched, { "True peak ceiling", 1, { -18.0f, -1.0f, 45, 1040 } } },
        { unmatched, { "True peak ceiling", 2, { -18.0f, -2.0f, 45, 1040 } } },
        { unmatched, { "True peak ceiling", 3, { -18.0f, 0.0f, 45, 1040 } } },
        { unmatched, { "Graph window", 1, { -18.0f, -0.5f, 10, 1040 } } },
        { unmatched, { "Graph window", 2, { -18.0f, -0.5f, 30, 1040 } } },
        { tenSeconds, { "Graph window", 3, { -18.0f, -0.5f, 60, 1040 } } },
    };

    for (const auto& [start, c] : cases)
    {
        OpenEditor open (start);
        auto& box = findSelector (*open.editor, c.selector);

        // The synchronous notification runs the selector's handler before this call returns, so
        // the stored settings can be read on the next line.
        box.setSelectedId (c.itemId, juce::sendNotificationSync);
        EXPECT_EQ (StoredSettings::readFrom (open.processor), c.expected) << c.selector << " item " << c.itemId;
        // Picks in the other two selectors leave 45 stored, for which the editor draws 60 seconds.
        // Picked windows of 10, 30 and 60 are used as they are.
        EXPECT_EQ (open.editor->getGraphWindowSeconds(), c.expected.graphWindow == 45 ? 60 : c.expected.graphWindow);

        // A later refresh reads the new setting back and must neither move the selection nor store
        // anything else.
        open.refresh();
        EXPECT_EQ (box.getSelectedId(), c.itemId);
        EXPECT_EQ (StoredSettings::readFrom (open.processor), c.expected);
    }
}

TEST (EditorRefresh, RefreshNeverWritesSettingsBack)
{
    // Target and ceiling match no item, so a refresh that stored what its selectors have selected
    // would change them.
    OpenEditor open ({ -18.0f, -0.5f, 30, 1200 });

    for (int tick = 0; tick < 3; ++tick)
        open.refresh();

    EXPECT_EQ (StoredSettings::readFrom (open.processor), (StoredSettings { -18.0f, -0.5f, 30, 1200 }));
}

TEST (EditorRefresh, HostRestoringWidthAndWindowResizesTheOpenWindow)
{
    OpenEditor open;

    open.processor.getSettings().setGraphWindow (10);
    open.processor.getSettings().setEditorWidth (1200);
    open.refresh();

    EXPECT_EQ (open.editor->getGraphWindowSeconds(), 10);
    EXPECT_EQ (findSelector (*open.editor, "Graph window").getText(), "10 sec");
    // The height keeps the 1040 by 680 proportions: 1200 * 680 / 1040 = 784.6, rounded to 785.
    EXPECT_EQ (open.editor->getBounds(), juce::Rectangle<int> (0, 0, 1200, 785));
    EXPECT_EQ (open.processor.getSettings().getEditorWidth(), 1200);
}

TEST (EditorRefresh, PauseButtonFlipsPauseAndRelabelsAtOnce)
{
    OpenEditor open;
    // The reference is kept because the lookup goes by the button's text, which changes to
    // "Resume" after the first click.
    auto& pause = findButton (*open.editor, "Pause");

    pause.onClick();
    EXPECT_TRUE (open.processor.getStatus().isPaused());
    EXPECT_EQ (pause.getButtonText(), "Resume");

    pause.onClick();
    EXPECT_FALSE (open.processor.getStatus().isPaused());
    EXPECT_EQ (pause.getButtonText(), "Pause");

    // Pausing from outside the button sends it no click, so the label follows at the next refresh.
    open.processor.getStatus().setPaused (true);
    open.refresh();
    EXPECT_EQ (pause.getButtonText(), "Resume");
}

TEST (EditorRefresh, TransportOptionsShowTheProcessorsAndClicksStoreThem)
{
    OpenEditor open;
    auto& resetOnPlay = findOption (*open.editor, "zevo.reset-on-play");
    auto& playingOnly = findOption (*open.editor, "zevo.only-while-playing");
    EXPECT_TRUE (resetOnPlay.getToggleState()) << "on for a new instance";
    EXPECT_FALSE (playingOnly.getToggleState());

    // A host restoring a project while the window is open.
    open.processor.getSettings().setResetOnPlayStart (false);
    // Both options now differ from their starting state, so the refresh has to move each of them.
    open.processor.getSettings().setMeasureOnlyWhilePlaying (true);
    open.refresh();
    EXPECT_FALSE (resetOnPlay.getToggleState());
    EXPECT_TRUE (playingOnly.getToggleState());

    // A click flips the button, then calls its handler.
    for (auto* option : { &resetOnPlay, &playingOnly })
    {
        EXPECT_TRUE (option->getClickingTogglesState());
        // Calling onClick alone would leave the toggle state as it was. Notification is off
        // because the button would otherwise send its own click, and the handler would run twice.
        option->setToggleState (! option->getToggleState(), juce::dontSendNotification);
        option->onClick();
    }

    EXPECT_TRUE (open.processor.getSettings().getResetOnPlayStart());
    EXPECT_FALSE (open.processor.getSettings().getMeasureOnlyWhilePlaying());
    EXPECT_EQ (open.processor.getHandOff().getResetToken(), 0u) << "choosing an option restarts nothing";
}

TEST (EditorRefresh, ResetButtonOnlyAdvancesTheResetToken)
{
    OpenEditor open;
    // Pausing first makes a reset that also resumed measuring visible in the checks below.
    open.processor.getStatus().setPaused (true);
    const auto settings = StoredSettings::readFrom (open.processor);

    findButton (*open.editor, "Reset").onClick();
    findButton (*open.editor, "Reset").onClick();

    // Two clicks give 2, so each click counts and a second one isn't merged with the first.
    EXPECT_EQ (open.processor.getHandOff().getResetToken(), 2u);
    EXPECT_TRUE (open.processor.getStatus().isPaused());
    EXPECT_EQ (StoredSettings::readFrom (open.processor), settings);
}

TEST (EditorRefresh, ReadingsAreCopiedFromTheProcessor)
{
    OpenEditor open;
    auto snapshot = MeterSnapshot::cleared();
    snapshot.integratedLufs = -15.25f;
    snapshot.measuredSeconds = 12.5;
    snapshot.valid = true;
    open.processor.getReadings().set (snapshot);

    open.refresh();
    EXPECT_EQ (open.editor->getReadings().integratedLufs, -15.25f);
    EXPECT_EQ (open.editor->getReadings().measuredSeconds, 12.5);
    EXPECT_TRUE (open.editor->getReadings().valid);
}

TEST (EditorRefresh, LevelBarsJumpToPeaksAndFallBackSlowly)
{
    // The processor is declared first so that it outlives the editor, and its peaks are published
    // before the editor's constructor reads them.
    ZEVOLoudnessProcessor processor;
    publishPeaks (processor, -10.0f, minusInfinity);
    LoudnessEditor editor (processor, processor);

    // First refresh (in the constructor): the left bar takes the peak, the
    // silent right one starts at -90 dB.
    EXPECT_FLOAT_EQ (editor.getBarLevelDb (0), -10.0f);
    EXPECT_FLOAT_EQ (editor.getBarLevelDb (1), -90.0f);

    publishPeaks (processor, -30.0f, minusInfinity);
    float expectedLeft = -10.0f, expectedRight = -90.0f;

    for (int tick = 1; tick <= 40; ++tick)
    {
        editor.timerCallback();
        // A bar falls 0.65 dB per refresh but stops at the current peak. From -10 it shows -10.65
        // after one tick and reaches -30 on tick 31, as 20 / 0.65 is 30.8.
        expectedLeft = juce::jmax (expectedLeft - 0.65f, -30.0f);
        expectedRight -= 0.65f;
        // The tolerance absorbs the rounding that builds up over 40 float subtractions.
        ASSERT_NEAR (editor.getBarLevelDb (0), expectedLeft, 1.0e-3f) << "tick " << tick;
        ASSERT_NEAR (editor.getBarLevelDb (1), expectedRight, 1.0e-3f) << "tick " << tick;
    }

    EXPECT_FLOAT_EQ (editor.getBarLevelDb (0), -30.0f);
    // Silence gives no peak to stop at, so 40 steps of 0.65 take the right bar from -90 to -116.
    EXPECT_LT (editor.getBarLevelDb (1), -110.0f);

    // Rising has no speed limit: the left bar goes from -30 to -3 in one refresh.
    publishPeaks (processor, -3.0f, -6.0f);
    editor.timerCallback();
    EXPECT_FLOAT_EQ (editor.getBarLevelDb (0), -3.0f);
    EXPECT_FLOAT_EQ (editor.getBarLevelDb (1), -6.0f);
}

TEST (EditorRefresh, ResetRestartsBothBarsAtMinus90)
{
    OpenEditor open;
    publishPeaks (open.processor, -4.0f, -8.0f);
    open.refresh();
    ASSERT_FLOAT_EQ (open.editor->getBarLevelDb (0), -4.0f);

    clearLikeAReset (open.processor);
    open.refresh();
    // Without the new history generation the left bar would merely have fallen one step, to -4.65.
    EXPECT_FLOAT_EQ (open.editor->getBarLevelDb (0), -90.0f);
    EXPECT_FLOAT_EQ (open.editor->getBarLevelDb (1), -90.0f);

    publishPeaks (open.processor, -20.0f, minusInfinity);
    open.refresh();
    EXPECT_FLOAT_EQ (open.editor->getBarLevelDb (0), -20.0f);
    // The restart happens once per reset. This refresh is an ordinary one, so the silent bar falls
    // one step from -90.
    EXPECT_NEAR (open.editor->getBarLevelDb (1), -90.65f, 1.0e-4f);

    // A reset that finds signal already flowing starts the bars at that signal's peaks.
    publishPeaks (open.processor, -50.0f, -60.0f);
    // The history alone is cleared, so the readings stay valid. An ordinary refresh would lower
    // the left bar from -20 to -20.65; the new generation lets it drop straight to -50.
    open.processor.getHistory().clear();
    open.refresh();
    EXPECT_NEAR (open.editor->getBarLevelDb (0), -50.0f, 1.0e-4f);
    EXPECT_NEAR (open.editor->getBarLevelDb (1), -60.0f, 1.0e-4f);
}

TEST (EditorRefresh, DonateOpensTheOverlayAndItsCloseRequestHidesIt)
{
    OpenEditor open;
    auto& panel = findDonationPanel (*open.editor);
    // Calling an empty std::function throws, so both handlers must be set before the panel's
    // buttons are used.
    ASSERT_NE (panel.onClose, nullptr);
    ASSERT_NE (panel.onCopyText, nullptr);

    // Both ways of closing run in turn, and each pass opens the panel again first.
    for (const auto& closeBy : std::initializer_list<std::function<void()>> {
             [&] { findChild<juce::Button> (panel, [] (juce::Button& b) { return b.getButtonText() == "Close"; }, "Close").onClick(); },
             [&] { panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); } })
    {
        findButton (*open.editor, "Donate").onClick();
        EXPECT_TRUE (panel.isVisible());
        EXPECT_EQ (panel.getBounds(), open.editor->getLocalBounds());

        closeBy();
        EXPECT_FALSE (panel.isVisible());
    }

    juce::StringArray copied;
    // Replaces the editor's own handler, so the copied text is collected here. The button looks
    // the handler up when clicked, not when the panel was built.
    panel.onCopyText = [&copied] (const juce::String& text) { copied.add (text); };
    findButton (*open.editor, "Donate").onClick();
    findChild<juce::Button> (panel, [] (juce::Button& b) { return b.getButtonText() == "Copy account"; }, "Copy").onClick();
    EXPECT_EQ (copied, juce::StringArray (donationAccountNumber));
}
