#include "live/AppendedLines.h"

#include <juce_core/juce_core.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace
{
    struct LeftBehindCase
    {
        const char* name;
        std::string before; // what a crash left in the file
        std::string after;  // the file once opened and a line appended
    };

    void PrintTo (const LeftBehindCase& c, std::ostream* os) { *os << c.name; }

    class AppendedLinesOpening : public ::testing::TestWithParam<LeftBehindCase> {};
}

// A power cut during a write can leave the last line half on the disk: opening
// the file cuts it off, so the next line starts on a line of its own.
TEST_P (AppendedLinesOpening, CutsOffAHalfWrittenLastLine)
{
    const auto& param = GetParam();
    const juce::TemporaryFile temporary (".csv");
    const auto& file = temporary.getFile();
    ASSERT_TRUE (file.replaceWithText (param.before, false, false, nullptr));

    AppendedLines lines;
    ASSERT_TRUE (lines.open (file.getFullPathName().toStdString())) << lines.getError();
    EXPECT_EQ (lines.isEmpty(), param.after == "new\n");
    ASSERT_TRUE (lines.append ("new\n"));
    ASSERT_TRUE (lines.sync());
    lines.close();

    EXPECT_EQ (file.loadFileAsString().toStdString(), param.after);
}

INSTANTIATE_TEST_SUITE_P (Files, AppendedLinesOpening, ::testing::Values (
    LeftBehindCase { "Empty", "", "new\n" },
    LeftBehindCase { "WholeLines", "header\none\n", "header\none\nnew\n" },
    LeftBehindCase { "HalfALine", "header\none\ntw", "header\none\nnew\n" },
    LeftBehindCase { "OnlyHalfALine", "head", "new\n" },
    LeftBehindCase { "HalfALineAfterMoreThanABlock", std::string (5000, 'x') + "\n" + std::string (6000, 'y'),
                     std::string (5000, 'x') + "\nnew\n" }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (AppendedLines, AFullDiskTakesNoLineAndSaysWhy)
{
    AppendedLines lines;
    ASSERT_TRUE (lines.open ("/dev/full")) << lines.getError();
    EXPECT_FALSE (lines.append ("a line\n"));
    EXPECT_EQ (lines.getError(), std::strerror (ENOSPC));
}
