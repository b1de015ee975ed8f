/*
 * Checks how the command-line parser turns delivery options into a target, a ceiling and a
 * tolerance, and which combinations it refuses. Both tests walk a table of argument lists, each
 * parsed by a fresh MeasureArguments so that no row inherits another's state. No audio is measured
 * here.
 */
#include "command/MeasureArguments.h"

#include <gtest/gtest.h>

TEST (DeliveryArguments, PresetsAndOptionsSetTheTarget)
{
    // Where a row gives no ceiling or tolerance, the expected values are the defaults, -1 dBTP and
    // 1 LU. The last row gives the tolerance before the target, so the order of options must not
    // matter, and its -70 is the lowest target accepted.
    struct Case { juce::StringArray arguments; float target; float ceiling; float tolerance; };
    const Case cases[] {
        { { "--preset", "music" }, -14.0f, -1.0f, 1.0f },
        { { "--preset", "voice" }, -16.0f, -1.0f, 1.0f },
        { { "--preset", "broadcast" }, -23.0f, -1.0f, 1.0f },
        { { "--preset", "loud" }, -9.0f, -1.0f, 1.0f },
        { { "--preset", "broadcast", "--ceiling", "-2", "--tolerance", "0.5" }, -23.0f, -2.0f, 0.5f },
        { { "--target", "-18.5" }, -18.5f, -1.0f, 1.0f },
        { { "--tolerance", "2", "--target", "-70" }, -70.0f, -1.0f, 2.0f },
    };

    for (const auto& c : cases)
    {
        MeasureArguments parsed;
        ASSERT_TRUE (parsed.parse (c.arguments)) << parsed.getError();
        ASSERT_TRUE (parsed.delivery.has_value()) << c.arguments.joinIntoString (" ");
        EXPECT_EQ (parsed.delivery->targetLufs, c.target);
        EXPECT_EQ (parsed.delivery->ceilingDbtp, c.ceiling);
        EXPECT_EQ (parsed.delivery->toleranceLu, c.tolerance);
    }

    // Without a target, preset or profile the optional stays empty, which is how callers tell
    // plain measuring from judging.
    MeasureArguments withoutTarget;
    ASSERT_TRUE (withoutTarget.parse ({ "a.wav" }));
    EXPECT_FALSE (withoutTarget.delivery.has_value());
}

TEST (DeliveryArguments, UsageErrorsNameTheOption)
{
    struct Case { juce::StringArray arguments; const char* option; };
    // The rows probe the edges: -70.1 lies just under the lowest target, a tolerance must be above
    // zero, and trailing letters or "nan" are not numbers. A ceiling alone is refused because it
    // has no target to go with, and preset names are case-sensitive.
    const Case cases[] {
        { { "--preset", "podcast" }, "--preset" },
        { { "--preset", "Music" }, "--preset" },
        { { "--target", "-14", "--tolerance", "0" }, "--tolerance" },
        { { "--target", "-14", "--tolerance", "-1" }, "--tolerance" },
        { { "--target", "-14", "--tolerance", "1LU" }, "--tolerance" },
        { { "--target", "-14", "--tolerance", "nan" }, "--tolerance" },
        { { "--target", "-70.1" }, "--target" },
        { { "--target", "0.5" }, "--target" },
        { { "--target", "loud" }, "--target" },
        { { "--target" }, "--target" },
        { { "--ceiling", "-1" }, "--ceiling" },
        { { "--target", "-14", "--preset", "music" }, "--preset" },
        { { "--jobs", "0" }, "--jobs" },
        { { "--jobs", "two" }, "--jobs" },
        { { "--csv" }, "--csv" },
    };

    for (const auto& c : cases)
    {
        MeasureArguments parsed;
        EXPECT_FALSE (parsed.parse (c.arguments)) << c.arguments.joinIntoString (" ");
        EXPECT_TRUE (parsed.getError().contains (c.option)) << parsed.getError();
    }
}
