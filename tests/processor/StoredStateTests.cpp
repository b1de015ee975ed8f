/*
 * Checks how the settings are written to a project's saved state and what is taken from a state
 * when it is read back. Helper functions build states byte by byte: element makes the XML text,
 * envelope wraps it in a header and a final zero, and variants damage one part of it. Table-driven
 * tests hand these to the processor through runCases, which starts every case from the same known
 * settings. A state is either refused, leaving all settings as they were, or applied, in which
 * case each setting has its own rule for missing and unusable values.
 */
#include "processor/StoredState.h"
#include "processor/ZEVOLoudnessProcessor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
    // The four settings checked by every case in runCases; the two transport options depend on the
    // version and have a test of their own.
    struct Settings
    {
        float target;
        float peakLimit;
        int graphWindow;
        int editorWidth;
    };

    // Not the defaults, so that "left unchanged" and "reset to the default" differ.
    constexpr Settings before { -20.0f, -3.0f, 10, 1200 };
    constexpr Settings defaults { -14.0f, -1.0f, 60, 1040 };

    // An applied state sets whatever it does not mention to the default, so a state naming only a
    // target is expected to give this.
    Settings defaultsWithTarget (float target)
    {
        auto settings = defaults;
        settings.target = target;
        return settings;
    }

    // Lowest byte first, whatever the machine's own order: 183 is 0xb7 and becomes b7 00 00 00.
    std::string littleEndian (std::uint32_t value)
    {
        std::string bytes;
        for (int i = 0; i < 4; ++i)
            bytes += (char) ((value >> (8 * i)) & 0xff);
        return bytes;
    }

    // The length is passed separately so that a test can make it disagree with the text. In all,
    // an envelope is nine bytes longer than its text: four for the magic number, four for the
    // length and one for the final zero.
    std::string envelopeWithLength (const std::string& xmlText, std::uint32_t length)
    {
        return littleEndian (0x21324356) + littleEndian (length) + xmlText + std::string (1, '\0');
    }

    /** The envelope without its final zero byte, as a damaged file might end. */
    std::string unterminated (const std::string& xmlText)
    {
        return littleEndian (0x21324356) + littleEndian ((std::uint32_t) xmlText.size()) + xmlText;
    }

    // The length counts the text alone, without the final zero.
    std::string envelope (const std::string& xmlText)
    {
        return envelopeWithLength (xmlText, (std::uint32_t) xmlText.size());
    }

    // The space at the end belongs to the written format; the tests that compare bytes depend on
    // it.
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";

    // The attributes follow the tag directly, so they have to begin with a space of their own.
    std::string element (const std::string& attributes, const std::string& tag = "ZEVOLoudness")
    {
        return declaration + "<" + tag + attributes + "/>";
    }

    std::string state (const std::string& attributes)
    {
        return envelope (element (attributes));
    }

    // Adds whole copies only and never exceeds totalBytes: "<a/>" with 260 bytes gives 65
    // elements, and "<a>" with 10 bytes gives three. The text must not be empty, or the loop would
    // not end.
    std::string repeated (const std::string& text, size_t totalBytes)
    {
        std::string result;
        result.reserve (totalBytes + text.size());
        while (result.size() + text.size() <= totalBytes)
            result += text;
        return result;
    }

    // Numbers the names so that none repeats. It stops once the size is reached, so the result may
    // be longer than totalBytes by part of one attribute.
    std::string distinctAttributes (size_t totalBytes)
    {
        std::string result;
        for (int i = 0; result.size() < totalBytes; ++i)
            result += " a" + std::to_string (i) + "=\"1\"";
        return result;
    }

    // The 200 bytes left over hold the header, the declaration, the tag and the other attributes.
    // The state thus stays within the limit, and a refusal must come from its content, not its
    // size.
    constexpr size_t nearlyTheLargestState = StoredState::maxStateBytes - 200;

    struct StateCase
    {
        const char* description;
        // A std::string carries its own length, so the zero bytes inside a header do not cut the
        // data short.
        std::string data;
        Settings expected;
    };

    // GoogleTest builds a new fixture for each test, so each one starts with a processor at its
    // defaults. It is never prepared here, so no analysis runs alongside.
    class StoredStateTest : public ::testing::Test
    {
    protected:
        ZEVOLoudnessProcessor processor;

        void store (const Settings& settings)
        {
            processor.getSettings().setTarget (settings.target);
            processor.getSettings().setPeakLimit (settings.peakLimit);
            processor.getSettings().setGraphWindow (settings.graphWindow);
            processor.getSettings().setEditorWidth (settings.editorWidth);
        }

        void expectSettings (const Settings& expected)
        {
            EXPECT_EQ (processor.getSettings().getTarget(), expected.target);
            EXPECT_EQ (processor.getSettings().getPeakLimit(), expected.peakLimit);
            EXPECT_EQ (processor.getSettings().getGraphWindow(), expected.graphWindow);
            EXPECT_EQ (processor.getSettings().getEditorWidth(), expected.editorWidth);
        }

        // Besides the settings, each case checks that loading a state touches nothing else: the
        // meter stays paused, no reset is requested and the history is not cleared.
        void runCases (const std::vector<StateCase>& cases)
        {
            for (const auto& c : cases)
            {
                SCOPED_TRACE (c.description);
                // Restored before every case, so that no case depends on what the one before it
                // applied.
                store (before);
                processor.getStatus().setPaused (true);
                const auto generation = processor.getHistory().getGeneration();

                processor.setStateInformation (c.data.data(), (int) c.data.size());

                expectSettings (c.expected);
                EXPECT_TRUE (processor.getStatus().isPaused());
                EXPECT_EQ (processor.getHandOff().getResetToken(), 0u);
                EXPECT_EQ (processor.getHistory().getGeneration(), generation);
            }
        }

        std::string written()
        {
            // The block starts with old contents, so a state that was appended instead of
            // replacing them would fail the exact comparisons.
            juce::MemoryBlock block ("stale contents", 14);
            processor.getStateInformation (block);
            return std::string ((const char*) block.getData(), block.getSize());
        }
    };
}

TEST_F (StoredStateTest, DefaultSettingsAreWrittenAsTheExactEnvelope)
{
    const std::string xmlText = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <ZEVOLoudness version=\"3\" "
                                "target=\"-14.0\" peakLimit=\"-1.0\" graphWindow=\"60\" editorWidth=\"1040\" "
                                "resetOnPlayStart=\"1\" measureOnlyWhilePlaying=\"0\"/>";
    // The header is built with an explicit length of 8, because its zero bytes would otherwise end
    // the string. The b7 is the text length, 183, and 183 + 9 gives the 192 bytes checked below.
    const std::string expected = std::string ("\x56\x43\x32\x21\xb7\x00\x00\x00", 8) + xmlText + std::string (1, '\0');

    ASSERT_EQ (xmlText.size(), 183u);
    EXPECT_EQ (written(), expected);
    EXPECT_EQ (written().size(), 192u);
}

TEST_F (StoredStateTest, SettingsAreWrittenAsTheFrameworkFormatsNumbers)
{
    // The float nearest to -16.3 is slightly smaller in size, and widening it to double makes the
    // difference visible in the text. -23.5 below is exact in binary and stays short.
    store ({ -16.3f, 0.0f, 30, 1234 });
    EXPECT_EQ (written(), state (" version=\"3\" target=\"-16.29999923706055\" peakLimit=\"0.0\" "
                                 "graphWindow=\"30\" editorWidth=\"1234\" resetOnPlayStart=\"1\" measureOnlyWhilePlaying=\"0\""));

    store ({ -23.5f, -2.0f, 10, 936 });
    processor.getSettings().setResetOnPlayStart (false);
    processor.getSettings().setMeasureOnlyWhilePlaying (true);
    EXPECT_EQ (written(), state (" version=\"3\" target=\"-23.5\" peakLimit=\"-2.0\" "
                                 "graphWindow=\"10\" editorWidth=\"936\" resetOnPlayStart=\"0\" measureOnlyWhilePlaying=\"1\""));
}

TEST_F (StoredStateTest, WrittenStateRestoresTheSameSettings)
{
    // -16.3 and -0.3 have no exact binary form, so they show that the written digits lead back to
    // the very same float. The widths 936 and 1560 are the ends of the allowed range.
    for (const Settings& settings : { defaults, Settings { -9.0f, -2.0f, 10, 1560 }, Settings { -16.3f, -0.3f, 30, 1559 },
                                       Settings { -36.0f, -6.0f, 60, 936 } })
    {
        store (settings);
        const auto saved = written();
        // Overwrites the settings in between, so that a state that was not applied cannot pass
        // unnoticed.
        store (before);
        processor.setStateInformation (saved.data(), (int) saved.size());
        expectSettings (settings);
    }
}

// Each row changes one thing about a usable state. Damage to the envelope or the XML, another root
// tag, or a version that is newer or empty refuses the state as a whole; a missing version does
// not. A length larger than the data is harmless, as the reader uses what there is.
TEST_F (StoredStateTest, ReadingFollowsTheRulesForEveryEdgeCase)
{
    const auto validText = element (" version=\"2\" target=\"-23\"");
    const Settings applied { -23.0f, -1.0f, 60, 1040 };
    // Fills up with spaces after the root element to reach the total exactly; the 9 is what the
    // envelope adds. totalBytes must be at least validText.size() + 9, as the unsigned subtraction
    // would wrap around.
    const auto padded = [&validText] (size_t totalBytes)
    {
        return envelope (validText + std::string (totalBytes - validText.size() - 9, ' '));
    };

    // Numbers out of range go to the nearest limit: target -40 becomes -36 and 0 becomes -5. A
    // target or peak limit that is not wholly a number keeps its current value. The graph window
    // accepts 10, 30 or 60 after dropping decimals, so 30.7 gives 30, and anything else gives 60.
    // The editor width reads leading digits only: " 1300px" gives 1300, while "abc" counts as 0
    // and is raised to 936.
    runCases ({
        { "empty state", "", before },
        { "exactly the largest state", padded ((size_t) StoredState::maxStateBytes), applied },
        { "one byte over the largest state", padded ((size_t) StoredState::maxStateBytes + 1), before },
        { "header only", envelope ("").substr (0, 8), before },
        { "plain XML without the envelope", validText, before },
        { "wrong magic number", "VC3?" + state (" target=\"-23\"").substr (4), before },
        { "length zero", envelopeWithLength (validText, 0), before },
        { "negative length", envelopeWithLength (validText, 0x80000000u), before },
        { "length cutting the element short", envelopeWithLength (validText, (std::uint32_t) validText.size() - 3), before },
        { "length beyond the data", envelopeWithLength (validText, 5000), applied },
        { "document with an unclosed element", envelope (declaration + "<ZEVOLoudness target=\"-23\"><a>"), before },
        { "root tag in lower case", envelope (element (" target=\"-23\"", "zevoloudness")), applied },
        { "other root tag", envelope (element (" target=\"-23\"", "ZEVOLoudnessX")), before },
        { "no version", state (" target=\"-23\""), applied },
        { "version 1", state (" version=\"1\" target=\"-23\""), applied },
        { "version 2", state (" version=\"2\" target=\"-23\""), applied },
        { "version 3", state (" version=\"3\" target=\"-23\""), applied },
        { "version 4", state (" version=\"4\" target=\"-23\" editorWidth=\"1500\""), before },
        { "empty version", state (" version=\"\" target=\"-23\" editorWidth=\"1500\""), before },
        { "target -40", state (" target=\"-40\""), defaultsWithTarget (-36.0f) },
        { "target 0", state (" target=\"0\""), defaultsWithTarget (-5.0f) },
        { "target with spaces", state (" target=\" -23 \""), defaultsWithTarget (-23.0f) },
        { "target with exponent", state (" target=\"-2.35e1\""), defaultsWithTarget (-23.5f) },
        { "target with a unit", state (" target=\"-23 LUFS\""), defaultsWithTarget (before.target) },
        { "target not a number", state (" target=\"abc\""), defaultsWithTarget (before.target) },
        { "target empty", state (" target=\"\""), defaultsWithTarget (before.target) },
        { "target infinite", state (" target=\"inf\""), defaultsWithTarget (before.target) },
        { "target beyond double range", state (" target=\"-1e400\""), defaultsWithTarget (before.target) },
        { "target in hexadecimal", state (" target=\"-0x17\""), defaultsWithTarget (before.target) },
        { "target with a comma", state (" target=\"-23,5\""), defaultsWithTarget (before.target) },
        { "no target", state (" version=\"2\""), defaults },
        { "peakLimit 0.5", state (" peakLimit=\"0.5\""), { -14.0f, 0.0f, 60, 1040 } },
        { "peakLimit -9", state (" peakLimit=\"-9\""), { -14.0f, -6.0f, 60, 1040 } },
        { "peakLimit unparsable", state (" peakLimit=\"-2dB\""), { -14.0f, before.peakLimit, 60, 1040 } },
        { "graphWindow 30", state (" graphWindow=\"30\""), { -14.0f, -1.0f, 30, 1040 } },
        { "graphWindow 30.7", state (" graphWindow=\"30.7\""), { -14.0f, -1.0f, 30, 1040 } },
        { "graphWindow 10", state (" graphWindow=\"10\""), { -14.0f, -1.0f, 10, 1040 } },
        { "graphWindow 20", state (" graphWindow=\"20\""), defaults },
        { "graphWindow 0", state (" graphWindow=\"0\""), defaults },
        { "graphWindow -10", state (" graphWindow=\"-10\""), defaults },
        { "graphWindow abc", state (" graphWindow=\"abc\""), defaults },
        { "editorWidth 2000", state (" editorWidth=\"2000\""), { -14.0f, -1.0f, 60, 1560 } },
        { "editorWidth 100", state (" editorWidth=\"100\""), { -14.0f, -1.0f, 60, 936 } },
        { "editorWidth abc", state (" editorWidth=\"abc\""), { -14.0f, -1.0f, 60, 936 } },
        { "editorWidth 1300px", state (" editorWidth=\" 1300px\""), { -14.0f, -1.0f, 60, 1300 } },
        { "other attributes and child elements",
          envelope (declaration + "<ZEVOLoudness note=\"a &amp; b\" target=\"-23\"><child target=\"-9\"/>text</ZEVOLoudness>"),
          applied },
        { "text after the root element", envelope (validText + " trailing"), applied },
        { "no declaration", envelope ("<ZEVOLoudness target=\"-23\"/>"), applied },
        { "comment before the root element", envelope (declaration + "<!-- saved --><ZEVOLoudness target=\"-23\"/>"), applied },
        { "multi-byte characters", envelope (element (" note=\"\xe2\x82\xac \xf0\x9f\x8e\xa7\" target=\"-23\"")), applied },
    });

    // A null pointer must be refused even though the size claims that there is data.
    store (before);
    processor.setStateInformation (nullptr, 143);
    expectSettings (before);
}

// From version 3 on, a missing option takes its default: reset on, measuring only while playing
// off. Older states set both to off, even if they name them. A value counts as on only if it is a
// number above 0, so 7 is on while -4, "yes" and an empty value are off.
TEST_F (StoredStateTest, TransportOptionsAreReadFromTheThirdVersionOnAndOlderProjectsKeepBothOff)
{
    const struct
    {
        const char* description;
        std::string data;
        bool resetOnPlayStart, measureOnlyWhilePlaying;
    } cases[] {
        { "version 3, as written", state (" version=\"3\" resetOnPlayStart=\"0\" measureOnlyWhilePlaying=\"1\""), false, true },
        { "version 3 without them", state (" version=\"3\""), true, false },
        { "version 3, numbers out of range", state (" version=\"3\" resetOnPlayStart=\"-4\" measureOnlyWhilePlaying=\"7\""), false, true },
        { "version 3, not numbers", state (" version=\"3\" resetOnPlayStart=\"yes\" measureOnlyWhilePlaying=\"\""), false, false },
        { "version 2 naming them", state (" version=\"2\" resetOnPlayStart=\"1\" measureOnlyWhilePlaying=\"1\""), false, false },
        { "version 2", state (" version=\"2\" target=\"-23\""), false, false },
        { "no version", state (" target=\"-23\""), false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        // Both options start as the opposite of what is expected, so a load that leaves them alone
        // fails the case.
        processor.getSettings().setResetOnPlayStart (! c.resetOnPlayStart);
        processor.getSettings().setMeasureOnlyWhilePlaying (! c.measureOnlyWhilePlaying);
        processor.setStateInformation (c.data.data(), (int) c.data.size());
        EXPECT_EQ (processor.getSettings().getResetOnPlayStart(), c.resetOnPlayStart);
        EXPECT_EQ (processor.getSettings().getMeasureOnlyWhilePlaying(), c.measureOnlyWhilePlaying);
    }

    // The two options are given opposite values each time, so writing or reading one in place of
    // the other would show.
    for (const bool option : { false, true })
    {
        processor.getSettings().setResetOnPlayStart (option);
        processor.getSettings().setMeasureOnlyWhilePlaying (! option);
        const auto saved = written();
        processor.getSettings().setResetOnPlayStart (! option);
        processor.getSettings().setMeasureOnlyWhilePlaying (option);
        processor.setStateInformation (saved.data(), (int) saved.size());
        EXPECT_EQ (processor.getSettings().getResetOnPlayStart(), option);
        EXPECT_EQ (processor.getSettings().getMeasureOnlyWhilePlaying(), ! option);
    }

    const auto refused = state (" version=\"4\" resetOnPlayStart=\"0\"");
    processor.getSettings().setResetOnPlayStart (true);
    processor.setStateInformation (refused.data(), (int) refused.size());
    EXPECT_TRUE (processor.getSettings().getResetOnPlayStart()) << "a state from a newer format changes nothing";
}

// Feeds in large, deeply nested or cut-off states, in which a usable target of -23 shows whether
// the state was applied. Size alone is no reason to refuse: long ignored text, many attributes and
// long runs of digits are read as usual, while deep nesting, too many elements and masses of
// entities are refused.
TEST_F (StoredStateTest, HostileStatesAreHandledWithoutCrashOrStall)
{
    const std::string open = declaration + "<ZEVOLoudness target=\"-23\">";
    const std::string close = "</ZEVOLoudness>";
    const Settings applied { -23.0f, -1.0f, 60, 1040 };

    // Of repeated attributes the first one counts, so -23 and 30 win over the later -9 and 10.
    // Leading zeros leave -23 as it is, whereas a row of nines exceeds the range of a double and
    // keeps the current target. 65 sibling elements are already too many, although they take only
    // 260 bytes.
    runCases ({
        { "elements nested to nearly the largest state", envelope (open + repeated ("<a>", nearlyTheLargestState) + close), before },
        { "entity text nested to nearly the largest state", envelope (open + "&" + repeated ("<a>", nearlyTheLargestState) + ";" + close), before },
        { "more sibling elements than a state can hold", envelope (open + repeated ("<a/>", 65 * 4) + close), before },
        { "DTD entity that expands into itself",
          envelope ("<!DOCTYPE r [x x x x x x x x <!ENTITY e \"<a>&e;\">]><ZEVOLoudness target=\"-23\">&e;</ZEVOLoudness>"),
          before },
        { "attribute value of nearly the largest state of entities",
          state (" target=\"-23\" note=\"" + repeated ("&amp;", nearlyTheLargestState) + "\""), before },
        { "processing instruction followed by text inside the element",
          envelope (open + "<?pi?>text" + close), before },
        { "hexadecimal character reference cut off by the end",
          envelope (declaration + "<ZEVOLoudness target=\"-23\" note=\"&#x"), before },
        { "thousands of repeated attributes",
          state (" target=\"-23\" graphWindow=\"30\"" + repeated (" target=\"-9\" graphWindow=\"10\"", nearlyTheLargestState)),
          { -23.0f, -1.0f, 30, 1040 } },
        { "thousands of distinct attributes",
          state (" target=\"-23\"" + distinctAttributes (nearlyTheLargestState)), applied },
        { "target of nearly the largest state of digits", state (" target=\"-" + repeated ("0", nearlyTheLargestState) + "23\""), applied },
        { "target too large for a double", state (" target=\"-" + repeated ("9", nearlyTheLargestState) + "\""), defaultsWithTarget (before.target) },
        { "ignored attribute of nearly the largest state", state (" target=\"-23\" note=\"" + repeated ("x", nearlyTheLargestState) + "\""), applied },
        { "state ending in the first byte of a multi-byte character", unterminated (element (" target=\"-23\"") + "\xc3"), before },
        { "attribute value ending in a truncated character", envelope (declaration + "<ZEVOLoudness target=\"-23\" note=\"\xc3"), before },
        { "truncated character after the root element", envelope (element (" target=\"-23\"") + " \xe2\x82"), before },
        { "text with a byte that starts no character", envelope (element (" target=\"-23\" note=\"\xf8\"")), before },
        { "a usable state padded beyond the largest a state can be",
          state (" target=\"-23\" note=\"" + repeated ("x", (size_t) StoredState::maxStateBytes) + "\""), before },
    });
}

// The bytes stand in a note that is otherwise ignored, yet a single malformed character refuses
// the whole state, including its valid target.
TEST_F (StoredStateTest, TextThatIsNotUtf8ByTheLetterIsRefused)
{
    // Each form sits in an otherwise usable state; the framework's lenient
    // decoder would read most of them as some character and apply the state.
    const struct
    {
        const char* description;
        std::string bytes;
    } forms[] {
        { "overlong <", "\xc0\xbc" },
        { "overlong two-byte form of A", "\xc1\x81" },
        { "overlong three-byte form of /", "\xe0\x80\xaf" },
        { "overlong four-byte form of a three-byte character", "\xf0\x82\x82\xac" },
        { "high surrogate", "\xed\xa0\x80" },
        { "low surrogate", "\xed\xbf\xbf" },
        { "code point beyond U+10FFFF", "\xf4\x90\x80\x80" },
        { "five-byte lead", "\xf8\x88\x80\x80\x80" },
        { "stray continuation byte", "\x80" },
        { "two-byte character cut short", "\xc3 " },
        { "three-byte character cut short", "\xe2\x82 " },
        { "four-byte character cut short", "\xf0\x9f\x98 " },
        { "byte FF", "\xff" },
    };

    std::vector<StateCase> cases;
    for (const auto& form : forms)
        cases.push_back ({ form.description, state (" target=\"-23\" note=\"" + form.bytes + "\""), before });

    // Well-formed characters of every length are text like any other.
    cases.push_back ({ "well-formed characters of one to four bytes",
                       state (" target=\"-23\" note=\"a \xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xa7\""),
                       { -23.0f, -1.0f, 60, 1040 } });
    runCases (cases);
}
