// The plug-in's settings saved by a host with its project, and restored on a
// fresh instance, as a DAW does when a project is reopened; damaged or hostile
// states arriving the same way.

#include "EachFormat.h"

#include <chrono>

namespace
{
// The attributes are added in the order in which the plug-in saves them, and expectSettings
// compares with the order counting, so a new attribute has to go in the matching place. The two
// default arguments equal the plug-in's own defaults.
juce::XmlElement settingsElement (double target, double peakLimit, int graphWindow, int editorWidth,
                                  int resetOnPlayStart = 1, int measureOnlyWhilePlaying = 0)
{
    juce::XmlElement settings ("ZEVOLoudness");
    settings.setAttribute ("version", 3);
    settings.setAttribute ("target", target);
    settings.setAttribute ("peakLimit", peakLimit);
    settings.setAttribute ("graphWindow", graphWindow);
    settings.setAttribute ("editorWidth", editorWidth);
    settings.setAttribute ("resetOnPlayStart", resetOnPlayStart);
    settings.setAttribute ("measureOnlyWhilePlaying", measureOnlyWhilePlaying);
    return settings;
}

// Every setting here differs from its default: -23 against -14, -2 against -1, 30 against 60, 1200
// against 1040, and both switches reversed. A plug-in that falls back to its defaults can
// therefore be told from one that kept what it had.
juce::XmlElement changedSettings()
{
    return settingsElement (-23.0, -2.0, 30, 1200, 0, 1);
}

/** Settings as the meter saved them before it had the playback options. */
juce::XmlElement secondVersionSettings()
{
    auto settings = settingsElement (-16.0, -1.0, 10, 936);
    settings.setAttribute ("version", 2);
    settings.removeAttribute ("resetOnPlayStart");
    settings.removeAttribute ("measureOnlyWhilePlaying");
    return settings;
}

// Wraps the XML in JUCE's binary envelope, the form the plug-in reads its state in.
juce::MemoryBlock enveloped (const juce::XmlElement& xml)
{
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (xml, state);
    return state;
}

juce::MemoryBlock bytes (std::initializer_list<unsigned char> values)
{
    return { values.begin(), values.size() };
}

// The seed is fixed, so each run sends the same bytes and a failure can be repeated.
juce::MemoryBlock randomBytes (size_t size)
{
    juce::MemoryBlock block (size);
    juce::Random (7).fillBitsRandomly (block.getData(), block.getSize());
    return block;
}

/** A fresh instance holding the changed settings, so that a state that is
    refused shows as settings left as they were. */
std::unique_ptr<juce::AudioPluginInstance> instanceWithChangedSettings (PluginBundle::Format format)
{
    // A null instance is passed on unrestored; the calling test asserts on it.
    auto plugin = PluginBundle::instantiate (format);
    if (plugin != nullptr)
        PluginBundle::restoreSettings (*plugin, changedSettings());

    return plugin;
}

// The fatal assertion returns from this helper alone, so the calling test carries on after it. The
// false argument makes the order of attributes count.
void expectSettings (juce::AudioPluginInstance& plugin, const juce::XmlElement& expected)
{
    const auto settings = PluginBundle::settingsOf (plugin);
    ASSERT_NE (settings, nullptr);
    EXPECT_TRUE (settings->isEquivalentTo (&expected, false)) << settings->toString().toStdString();
}
} // namespace

using HostedState = EachFormat;
INSTANTIATE_TEST_SUITE_P (Formats, HostedState, ::testing::ValuesIn (PluginBundle::allFormats), EachFormat::testName);

TEST_P (HostedState, DefaultSettingsAreWhatTheHostSaves)
{
    auto plugin = PluginBundle::instantiate (format());
    ASSERT_NE (plugin, nullptr);
    const auto settings = PluginBundle::settingsOf (*plugin);
    ASSERT_NE (settings, nullptr);
    // Comparing the whole text also pins the order of the attributes and how numbers are written,
    // such as -14.0 with its decimal, which comparing parsed values would let pass.
    EXPECT_EQ (settings->toString (juce::XmlElement::TextFormat().singleLine()),
               R"(<?xml version="1.0" encoding="UTF-8"?> <ZEVOLoudness version="3" target="-14.0" peakLimit="-1.0" graphWindow="60" editorWidth="1040" resetOnPlayStart="1" measureOnlyWhilePlaying="0"/>)");
}

TEST_P (HostedState, SavedProjectRestoresOnAFreshInstance)
{
    auto original = PluginBundle::instantiate (format());
    ASSERT_NE (original, nullptr);
    PluginBundle::restoreSettings (*original, changedSettings());

    juce::MemoryBlock project;
    // The project is saved and reloaded through the host's own state calls, so the host's
    // container around the plug-in's state is tested too. The second instance starts from
    // defaults, so the changed values can only have come from the project.
    original->getStateInformation (project);

    auto reopened = PluginBundle::instantiate (format());
    ASSERT_NE (reopened, nullptr);
    reopened->setStateInformation (project.getData(), (int) project.getSize());

    const auto settings = PluginBundle::settingsOf (*reopened);
    ASSERT_NE (settings, nullptr);
    const auto expected = changedSettings();
    EXPECT_TRUE (settings->isEquivalentTo (&expected, false))
        << settings->toString().toStdString();
}

TEST_P (HostedState, DamagedOrHostileStatesAreRefusedOrClamped)
{
    // Each value is brought into range by itself: -400 becomes -36, 5 becomes 0, 99999 becomes
    // 1560, and the switches -3 and 8 become 0 and 1. The graph window of 7 becomes the default
    // 60, not the 30 the instance held.
    auto outOfRange = settingsElement (-400.0, 5.0, 7, 99999, -3, 8);
    auto laterVersion = changedSettings();
    laterVersion.setAttribute ("version", 4);
    // The width differs from the 1200 already held, so even a partial reading of the later version
    // would show.
    laterVersion.setAttribute ("editorWidth", 936);
    const auto valid = enveloped (settingsElement (-16.0, -1.0, 10, 936));

    // States that are refused expect changedSettings, the values the instance held beforehand. The
    // project without playback options is accepted, and both options come out as 0: the first
    // although its default is 1, the second although the instance held 1. The plain XML is passed
    // with its exact length of 33, without a terminating zero, and 1048577 is one byte more than a
    // mebibyte.
    const struct
    {
        const char* name;
        juce::MemoryBlock pluginState;
        juce::XmlElement expected;
    } cases[] {
        { "values out of range", enveloped (outOfRange), settingsElement (-36.0, 0.0, 60, 1560, 0, 1) },
        { "a project from before the playback options", enveloped (secondVersionSettings()), settingsElement (-16.0, -1.0, 10, 936, 0, 0) },
        { "a later format version", enveloped (laterVersion), changedSettings() },
        { "plain XML without the envelope", juce::MemoryBlock ("<ZEVOLoudness editorWidth=\"936\"/>", 33), changedSettings() },
        { "an envelope cut short", juce::MemoryBlock (valid.getData(), 20), changedSettings() },
        { "an envelope with a negative length", bytes ({ 0x56, 0x43, 0x32, 0x21, 0xfb, 0xff, 0xff, 0xff, '<', 'a', '/', '>' }), changedSettings() },
        { "random bytes", randomBytes (4096), changedSettings() },
        { "more than a mebibyte", randomBytes (1048577), changedSettings() },
        { "nothing", {}, changedSettings() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto plugin = instanceWithChangedSettings (format());
        ASSERT_NE (plugin, nullptr);
        PluginBundle::restorePluginState (*plugin, c.pluginState);
        expectSettings (*plugin, c.expected);
    }
}

/** States whose text is not UTF-8 by the letter, among them one the fuzzer
    found: overlong encodings of "<" among broken tags, which sent the XML
    parser into a recursion that ran for minutes on the host's message thread.
    Each is refused at once and changes nothing. */
TEST_P (HostedState, StatesThatAreNotUtf8ByTheLetterAreRefusedAtOnce)
{
    // Writes the envelope by hand so that the note's bytes arrive exactly as given, without an XML
    // writer escaping or re-encoding them. The note is read as a C string and so must not contain
    // a zero byte. The width of 936 would replace the held 1200 if the state were accepted.
    const auto withNote = [] (const char* noteBytes)
    {
        const auto text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <ZEVOLoudness version=\"3\" editorWidth=\"936\" note=\""
                          + std::string (noteBytes) + "\"/>";
        juce::MemoryBlock state;
        juce::MemoryOutputStream out (state, false);
        out.writeInt (0x21324356);
        // The length counts the terminating zero, which is written along with the text below.
        out.writeInt ((int) text.size() + 1);
        out.write (text.c_str(), text.size() + 1);
        return state;
    };

    juce::MemoryBlock found;
    // Loading must succeed: an empty block would be refused as well, and the case would pass
    // without trying the file's contents.
    ASSERT_TRUE (juce::File (ZEVO_STATE_CORPUS_DIR "/overlong-markup-hang.state").loadFileAsData (found));

    const struct
    {
        const char* name;
        juce::MemoryBlock pluginState;
    } cases[] {
        { "the fuzzer's overlong markup", found },
        { "an overlong <", withNote ("\xc0\xbc") },
        { "an overlong three-byte form", withNote ("\xe0\x80\xaf") },
        { "a surrogate", withNote ("\xed\xa0\x80") },
        { "a code point beyond U+10FFFF", withNote ("\xf4\x90\x80\x80") },
        { "a stray continuation byte", withNote ("\xbf") },
        { "a character cut short", withNote ("\xe2\x82") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto plugin = instanceWithChangedSettings (format());
        ASSERT_NE (plugin, nullptr);

        // Only the restore is timed, not the loading of the plug-in, and on a clock that changes
        // to the system time do not move. The limit is checked once the call has returned; it does
        // not interrupt a call that hangs.
        const auto start = std::chrono::steady_clock::now();
        PluginBundle::restorePluginState (*plugin, c.pluginState);
        const auto elapsed = std::chrono::steady_clock::now() - start;

        // Generous for a loaded machine and sanitizer builds; the parser, once
        // it ran away, did not return for minutes.
        EXPECT_LT (elapsed, std::chrono::seconds (2));
        expectSettings (*plugin, changedSettings());
    }
}

/** What an LV2 host keeps in its session is Turtle text naming the plug-in's
    properties; a damaged session can hold anything there. */
using HostedLV2State = EachFormat;
INSTANTIATE_TEST_SUITE_P (Formats, HostedLV2State, ::testing::ValuesIn (PluginBundle::lv2Formats), EachFormat::testName);

TEST_P (HostedLV2State, DamagedSessionTextChangesNothing)
{
    const auto uri = PluginBundle::lv2UriOf (format());
    // The property as it stands in the session text. Most rows below search for it together with
    // the opening quote of its value, so the new text lands at the start of that value and the old
    // contents follow it.
    const auto property = "<" + uri + ":StateString>";

    // The number row and the program row hand the old string to an unused property, which keeps
    // the statement well formed: there the value is wrong, not the syntax. The last row leaves
    // brackets unclosed, so the text as a whole cannot be parsed.
    const struct
    {
        const char* name;
        juce::String from, to;
    } cases[] {
        { "a text that is not the plug-in's encoding", property + " \"", property + " \"99999.%%%%" },
        { "a negative byte count", property + " \"", property + " \"-1." },
        { "a byte count beyond what fits", property + " \"", property + " \"3000000000." },
        { "a number where the text belongs", property + " \"", property + " 42 ; <urn:x:unused> \"" },
        { "a program number out of range", property, "<" + uri + ":Program> 99 ; <urn:x:unused>" },
        { "text that is not Turtle", "[", "[[[" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto plugin = instanceWithChangedSettings (format());
        ASSERT_NE (plugin, nullptr);

        // The session is taken from the instance that later receives it damaged, so it already
        // describes the settings expected at the end.
        juce::MemoryBlock session;
        plugin->getStateInformation (session);
        const auto damaged = session.toString().replaceFirstOccurrenceOf (c.from, c.to);
        // Without this, a search text that was not found would send the session back intact, and
        // the test would pass because the settings it restores are the expected ones.
        ASSERT_NE (damaged, session.toString());
        plugin->setStateInformation (damaged.toRawUTF8(), (int) damaged.getNumBytesAsUTF8());

        expectSettings (*plugin, changedSettings());
    }
}
