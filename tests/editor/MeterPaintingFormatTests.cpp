/*
 * Checks the three pure functions that turn meter values into text or a bar fraction, without
 * painting anything. Values go in as tables and the results are compared exactly, with the failing
 * input printed beside a mismatch. Non-finite, negative and out-of-range inputs sit in the same
 * tables as ordinary ones, because the functions must give a fixed answer for them too.
 */
#include "editor/MeterDrawing.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
constexpr float infinity = std::numeric_limits<float>::infinity();
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

const juce::String minusInfinity = juce::String::fromUTF8 ("\xe2\x88\x92\xe2\x88\x9e");
} // namespace

TEST (MeterFormatting, MinusInfinityIsMinusSignAndInfinitySign)
{
    const auto text = formatReading (-infinity, 1);
    // Stops here on a wrong length, since the next two lines index both characters.
    ASSERT_EQ (text.length(), 2);
    EXPECT_EQ ((int) text[0], 0x2212);
    EXPECT_EQ ((int) text[1], 0x221e);
}

TEST (MeterFormatting, ReadingsHaveFixedDecimalsOrMinusInfinity)
{
    struct Case { float value; int decimals; juce::String expected; };
    // Positive infinity and NaN read as minus infinity too. Rounding keeps the sign: -0.04 at one
    // decimal is "-0.0".
    const Case cases[] {
        { -infinity, 1, minusInfinity },
        { infinity, 1, minusInfinity },
        { notANumber, 1, minusInfinity },
        { -14.0f, 1, "-14.0" },
        { -7.3f, 1, "-7.3" },
        { 0.0f, 1, "0.0" },
        { -14.04f, 1, "-14.0" },
        { -0.04f, 1, "-0.0" },
        { -1.5f, 2, "-1.50" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (formatReading (c.value, c.decimals), c.expected) << c.value << " with " << c.decimals << " decimals";
}

TEST (MeterFormatting, DurationsAreHoursMinutesSeconds)
{
    struct Case { double seconds; juce::String expected; };
    // Fractions of a second are cut, never rounded up: 3723.9 is 1 h, 2 min and 3 s. Hours may
    // grow past two digits, and NaN or negative time reads as zero.
    const Case cases[] {
        { 0.0, "00:00:00" },
        { 59.999, "00:00:59" },
        { 3599.99, "00:59:59" },
        { 3723.9, "01:02:03" },
        { 360000.0, "100:00:00" },
        { std::numeric_limits<double>::quiet_NaN(), "00:00:00" },
        { -5.0, "00:00:00" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (formatDuration (c.seconds), c.expected) << c.seconds;
}

TEST (MeterFormatting, LevelFractionSpansMinusSixtyToZero)
{
    struct Case { float dB; float expected; };
    // The fraction is (dB + 60) / 60 held within 0 to 1, so -45 gives 15 / 60 = 0.25. NaN counts
    // as empty.
    const Case cases[] {
        { -infinity, 0.0f },
        { notANumber, 0.0f },
        { -70.0f, 0.0f },
        { -60.0f, 0.0f },
        { -45.0f, 0.25f },
        { -30.0f, 0.5f },
        { 0.0f, 1.0f },
        { 6.0f, 1.0f },
        { infinity, 1.0f },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (levelFraction (c.dB), c.expected) << c.dB;
}
