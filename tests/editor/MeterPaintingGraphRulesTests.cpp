/*
 * Pins down the arithmetic behind the graphs: which bin a loudness value falls in, how bins are
 * counted and coloured, which labels are drawn, and where levels and time windows land on the
 * canvas. The functions are called directly with numbers, so a failure here points to a rule, not
 * to the drawing. The cases cluster around the edges, where a change of comparison or rounding
 * would show first.
 */
#include "editor/GraphRules.h"
#include "theme/MeterPalette.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
constexpr float infinity = std::numeric_limits<float>::infinity();
} // namespace

TEST (GraphRules, DistributionBinsCoverMinusSixtyToZeroInclusive)
{
    struct Case { float value; int bin; };
    // Bins are half a dB wide: the index is (value + 60) * 2 rounded down, so -14.25 gives 91.5
    // and bin 91. By that sum 0.0 would be bin 120, one past the end, so it joins bin 119. Values
    // off the scale and NaN give -1, which must not be used as an index.
    const Case cases[] {
        { -60.0f, 0 },
        { -59.51f, 0 },
        { -59.5f, 1 },
        { -14.25f, 91 },
        { -13.75f, 92 },
        { -0.01f, 119 },
        { 0.0f, 119 },
        { -60.1f, -1 },
        { 0.1f, -1 },
        { -infinity, -1 },
        { std::numeric_limits<float>::quiet_NaN(), -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (distributionBin (c.value), c.bin) << c.value;
}

TEST (GraphRules, DistributionCountsOnlyPointsOnTheScale)
{
    // Five of the eight points are on the scale: -60 in bin 0, -20 in bin 80 and three zeros in
    // bin 119. The other three must be dropped, not pushed into the end bins.
    const float points[] { -60.0f, 0.0f, 0.0f, -60.1f, 0.1f, -infinity, -20.0f, 0.0f };
    const auto distribution = countDistribution (points, (int) std::size (points));

    EXPECT_EQ (distribution.counts[0], 1);
    EXPECT_EQ (distribution.counts[119], 3);
    EXPECT_EQ (distribution.counts[80], 1);
    EXPECT_EQ (distribution.largest, 3);

    int total = 0;
    for (const auto count : distribution.counts)
        total += count;
    EXPECT_EQ (total, 5);

    // With a count of zero the largest bin is 0, so code that scales by it has to allow for that.
    EXPECT_EQ (countDistribution (points, 0).largest, 0);
}

TEST (GraphRules, DistributionBinsAboveTheTargetAreWarnings)
{
    // Bin 92 begins exactly at -14 (92 / 2 - 60) and already counts as above the target, while bin
    // 91 ends there and keeps the accent.
    EXPECT_EQ (distributionBinColour (91, -14.0f), MeterPalette::accent.withAlpha (0.8f));
    EXPECT_EQ (distributionBinColour (92, -14.0f), MeterPalette::warning.withAlpha (0.8f));
    EXPECT_EQ (distributionBinColour (0, -36.0f), MeterPalette::accent.withAlpha (0.8f));
    EXPECT_EQ (distributionBinColour (119, -5.0f), MeterPalette::warning.withAlpha (0.8f));
}

TEST (GraphRules, LevelLabelsNearTheTargetAreHidden)
{
    struct Case { float level; float target; bool shown; };
    // A label is hidden when it is within 2.5 of the target, that distance included: -9 against
    // -11.5 is hidden, against -11.6 it is shown.
    const Case cases[] {
        { -12.0f, -14.0f, false },
        { -18.0f, -14.0f, true },
        { -18.0f, -16.0f, false },
        { -12.0f, -16.0f, true },
        { -9.0f, -11.5f, false },
        { -9.0f, -11.6f, true },
        { -60.0f, -23.0f, true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isLevelLabelShown (c.level, c.target), c.shown) << c.level << " with target " << c.target;
}

TEST (GraphRules, TimeLabelsForEachWindow)
{
    struct Case { int window; const char* labels[5]; };
    // Division 0 is the oldest edge and 4 is now, so the label is window * (4 - division) / 4
    // seconds back: 10 s at division 1 gives 7.5. A decimal appears only where it is needed.
    const Case cases[] {
        { 10, { "-10s", "-7.5s", "-5s", "-2.5s", "NOW" } },
        { 30, { "-30s", "-22.5s", "-15s", "-7.5s", "NOW" } },
        { 60, { "-60s", "-45s", "-30s", "-15s", "NOW" } },
    };

    for (const auto& c : cases)
        for (int division = 0; division < 5; ++division)
            EXPECT_EQ (timeLabelText (division, c.window), c.labels[division]) << c.window << " s, division " << division;
}

TEST (GraphRules, TargetLabelUsesTheShortestNumber)
{
    EXPECT_EQ (targetLabelText (-14.0f), "-14");
    EXPECT_EQ (targetLabelText (-16.5f), "-16.5");
    EXPECT_EQ (targetLabelText (-infinity), juce::String::fromUTF8 ("\xe2\x88\x92\xe2\x88\x9e"));
}

TEST (GraphRules, OverviewWindowBoxCoversTheShownSeconds)
{
    // The box is 8.5 units wide for each second, so 60 s fills the 510 units that the history area
    // below also has.
    EXPECT_FLOAT_EQ (overviewWindowWidth (10), 85.0f);
    EXPECT_FLOAT_EQ (overviewWindowWidth (30), 255.0f);
    EXPECT_FLOAT_EQ (overviewWindowWidth (60), 510.0f);
}

TEST (GraphRules, LevelsMapOntoTheHistoryArea)
{
    const juce::Rectangle<float> historyArea { 142.0f, 139.0f, 510.0f, 273.0f };
    // Zero is the top edge and -60 the bottom, so -10 lies 273 * 10 / 60 = 45.5 below 139. Levels
    // outside the scale stop at the edges: 412 at the bottom, 139 at the top. The pixel tests rely
    // on 184.5 and 202.7.
    EXPECT_FLOAT_EQ (levelY (historyArea, -10.0f), 184.5f);
    EXPECT_NEAR (levelY (historyArea, -14.0f), 202.7f, 1.0e-4f);
    EXPECT_FLOAT_EQ (levelY (historyArea, -infinity), 412.0f);
    EXPECT_FLOAT_EQ (levelY (historyArea, 3.0f), 139.0f);
}
