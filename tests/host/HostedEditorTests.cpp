// Opens the plug-in's editor through its VST3 view and its LV2 UI in a real
// window, as a host does; needs an X server (the suite runs under xvfb-run).

#include "EachFormat.h"

namespace
{
constexpr int settleMilliseconds = 100;

// Window events are handled on the message thread, which is the thread the test itself runs on, so
// they wait until this dispatches them.
void settle()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (settleMilliseconds);
}

/** The hosted editor on the desktop: showing it attaches the plug-in's view. */
struct OpenEditor
{
    // Takes ownership of the editor, which stays null when the plug-in gives none, so the tests
    // check it before going on.
    explicit OpenEditor (juce::AudioPluginInstance& plugin)
        : editor (plugin.createEditorIfNeeded())
    {
        if (editor == nullptr)
            return;

        editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        editor->setVisible (true);
        settle();
    }

    ~OpenEditor()
    {
        // The processor must forget the editor before it is freed. This body runs before the
        // unique_ptr member is destroyed, which gives that order.
        if (editor != nullptr)
            editor->processor.editorBeingDeleted (editor.get());
    }

    // Returns the bounds read after the message loop has run, so a view that corrects the
    // requested size has had time to do it.
    juce::Rectangle<int> resizeTo (int width, int height)
    {
        editor->setSize (width, height);
        settle();
        return editor->getLocalBounds();
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

juce::MemoryBlock stateOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return state;
}
} // namespace

using HostedEditor = EachFormat;
// The alias gives the suite its name in the test report, though the fixture is the shared
// EachFormat. Each test runs once per format.
INSTANTIATE_TEST_SUITE_P (Formats, HostedEditor, ::testing::ValuesIn (PluginBundle::allFormats), EachFormat::testName);

TEST_P (HostedEditor, OpensAtTheDefaultWidthWithTheFixedAspect)
{
    auto plugin = PluginBundle::instantiate (format());
    ASSERT_NE (plugin, nullptr);
    OpenEditor open (*plugin);
    ASSERT_NE (open.editor, nullptr);
    EXPECT_EQ (open.editor->getLocalBounds(), juce::Rectangle<int> (1040, 680));
}

TEST_P (HostedEditor, OpensAtTheStoredWidth)
{
    auto plugin = PluginBundle::instantiate (format());
    ASSERT_NE (plugin, nullptr);
    auto settings = PluginBundle::settingsOf (*plugin);
    ASSERT_NE (settings, nullptr);
    settings->setAttribute ("editorWidth", 1200);
    // The width has to be in place before the editor is created. At the 1040:680 aspect, 1200 wide
    // gives 1200 * 680 / 1040 = 784.6, rounded to 785.
    PluginBundle::restoreSettings (*plugin, *settings);

    OpenEditor open (*plugin);
    ASSERT_NE (open.editor, nullptr);
    EXPECT_EQ (open.editor->getLocalBounds(), juce::Rectangle<int> (1200, 785));
}

TEST_P (HostedEditor, ViewTakesOnlySizesWithinTheLimitsAndAspect)
{
    auto plugin = PluginBundle::instantiate (format());
    ASSERT_NE (plugin, nullptr);
    OpenEditor open (*plugin);
    ASSERT_NE (open.editor, nullptr);

    // The cases run in turn on one open window, so each starts from the size the last one left.
    // 2000 x 2000 comes down to the upper limit, 400 x 300 goes up to the lower one, and 1200 x
    // 785 already fits and stays.
    const struct
    {
        int requestedWidth, requestedHeight, width, height;
    } cases[] {
        { 2000, 2000, 1560, 1020 },
        { 400, 300, 936, 612 },
        { 1200, 785, 1200, 785 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.requestedWidth) + " x " + juce::String (c.requestedHeight));
        const auto taken = open.resizeTo (c.requestedWidth, c.requestedHeight);
        const auto savedWidth = PluginBundle::settingsOf (*plugin)->getIntAttribute ("editorWidth");
        EXPECT_NEAR (savedWidth, c.width, 1) << "the width the window took is saved with the project";

        // A VST3 view reports the size it took; JUCE's LV2 hosting gives its
        // frame whatever size it is asked for, around the plug-in's window.
        if (format() == PluginBundle::Format::vst3)
        {
            EXPECT_NEAR (taken.getWidth(), c.width, 1);
            EXPECT_NEAR (taken.getHeight(), c.height, 1);
            EXPECT_EQ (savedWidth, taken.getWidth());
        }
    }
}

TEST_P (HostedEditor, OpeningTheEditorLeavesTheStoredSettingsAlone)
{
    auto plugin = PluginBundle::instantiate (format());
    ASSERT_NE (plugin, nullptr);
    const auto before = stateOf (*plugin);
    EXPECT_TRUE (plugin->hasEditor());
    {
        // The inner scope closes the editor before the state is read again, so closing is covered
        // as well as opening.
        OpenEditor open (*plugin);
        ASSERT_NE (open.editor, nullptr);
    }
    EXPECT_EQ (stateOf (*plugin), before);
}
