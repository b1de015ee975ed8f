/*
 * Paints whole meter frames into offscreen images and checks single pixels, so that the drawing is
 * tested together with the rules it uses. Each test fills in the fixture's frame, bar levels and
 * graph window, calls render(), and then looks at coordinates on the 1040 by 680 canvas. Those
 * coordinates are tied to the layout: moving an element means moving its pixels here too. Changes
 * to the fixture show only in images rendered afterwards.
 */
#include "editor/LevelDisplayLayout.h"
#include "editor/MeterPainter.h"
#include "theme/MeterPalette.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
constexpr float infinity = std::numeric_limits<float>::infinity();
const juce::Colour levelTrack { 0xff060b13 };

::testing::AssertionResult coloursClose (juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    // Compared channel by channel, alpha included, so a transparent pixel does not match an opaque
    // colour.
    const auto close = [tolerance] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b) <= tolerance; };

    if (close (actual.getRed(), expected.getRed()) && close (actual.getGreen(), expected.getGreen())
        && close (actual.getBlue(), expected.getBlue()) && close (actual.getAlpha(), expected.getAlpha()))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << actual.toDisplayString (true) << " is not " << expected.toDisplayString (true);
}

bool isReddish (juce::Colour c) { return c.getRed() > c.getBlue(); }

/** Drawn over the panel, and blue rather than red. */
bool isBlueOverPanel (juce::Colour c)
{
    return c.getBlue() > c.getRed() && ! coloursClose (c, MeterPalette::panel, 4);
}

juce::Image makeBackground()
{
    // The same size as the canvas, and opaque, which the alpha check on a 1 by 1 window depends
    // on.
    juce::Image image (juce::Image::RGB, 1040, 680, true);
    image.clear (image.getBounds(), MeterPalette::background);
    return image;
}

class MeterPaintingPixels : public ::testing::Test
{
protected:
    MeterFrame frame;
    juce::Image background = makeBackground();
    // Refers into frame, so writing a reading changes what render() paints. It has to be declared
    // after frame.
    MeterSnapshot& readings = frame.readings;
    // Passed to the painter apart from the readings, because the bars are drawn from these levels
    // and not from the frame's own.
    MeterSnapshot::ChannelLevels barLevelDb = MeterSnapshot::silentChannels();
    int graphWindowSeconds = 60;

    // Width and height are the window size given to the painter. The image takes that size unless
    // its own is given, which lets a window without area be painted onto a real image.
    juce::Image render (int width = 1040, int height = 680, int imageWidth = 0, int imageHeight = 0)
    {
        // Starts fully transparent, so an alpha of 0 afterwards means that nothing was painted
        // there.
        juce::Image image (juce::Image::ARGB, imageWidth > 0 ? imageWidth : width, imageHeight > 0 ? imageHeight : height, true);
        juce::Graphics g (image);
        paintMeter (g, { frame, background, barLevelDb, graphWindowSeconds }, width, height);
        return image;
    }

    void fillHistory (float momentary, float shortTerm)
    {
        // Every slot gets the same value and the history counts as full. Tests pass -infinity for
        // the curve they want kept out of the way.
        frame.history.momentary.fill (momentary);
        frame.history.shortTerm.fill (shortTerm);
        frame.history.count = HistoryPoints::capacity;
    }
};
} // namespace

TEST_F (MeterPaintingPixels, StatusDotTakesTheStatusColour)
{
    struct Case { bool failed; std::uint64_t dropped; std::uint64_t invalid; bool paused; juce::Colour colour; };
    // Failure, dropped frames and invalid samples each turn the dot to the warning colour, and
    // failure does so even while paused.
    const Case cases[] {
        { false, 0, 0, false, MeterPalette::accentLight },
        { false, 0, 0, true, MeterPalette::accentPale },
        { true, 0, 0, true, MeterPalette::warning },
        { false, 3, 0, false, MeterPalette::warning },
        { false, 0, 3, false, MeterPalette::warning },
    };

    for (const auto& c : cases)
    {
        // The fixture is shared by all passes of the loop, so every flag is set each time; one
        // left out would carry over from the case before.
        frame.status.analysisFailed = c.failed;
        frame.status.droppedFrames = c.dropped;
        frame.status.invalidSamples = c.invalid;
        frame.status.paused = c.paused;

        EXPECT_TRUE (coloursClose (render().getPixelAt (751, 34), c.colour))
            << c.failed << c.dropped << c.invalid << c.paused;
    }
}

TEST_F (MeterPaintingPixels, ClipMarkOnlyAtFullScale)
{
    // The two channels are drawn in rows at y = 539 and y = 562. Only a peak that reaches 0 may
    // light the mark at the right; -0.1 must leave the track bare.
    readings.samplePeakDbfs[0] = 0.0f;
    readings.samplePeakDbfs[1] = -0.1f;
    const auto image = render();

    EXPECT_TRUE (coloursClose (image.getPixelAt (348, 539), MeterPalette::warning));
    EXPECT_TRUE (coloursClose (image.getPixelAt (348, 562), levelTrack));
}

TEST_F (MeterPaintingPixels, LevelBarFollowsBarLevelNotTheReadings)
{
    // -30 is half of the scale, so the bar ends at x = 209 and the pixels at 200 and 220 lie on
    // either side of its end. The RMS reading is set to -infinity so that a bar drawn from it
    // would be empty and fail the first check.
    barLevelDb[0] = -30.0f;
    barLevelDb[1] = std::numeric_limits<float>::quiet_NaN();
    readings.rmsDbfs[0] = -infinity;
    const auto image = render();

    EXPECT_FALSE (coloursClose (image.getPixelAt (200, 539), levelTrack, 10)) << "left bar reaches x = 209";
    EXPECT_TRUE (coloursClose (image.getPixelAt (220, 539), levelTrack));
    EXPECT_TRUE (coloursClose (image.getPixelAt (100, 562), levelTrack)) << "a NaN level draws an empty bar";
}

TEST_F (MeterPaintingPixels, ShortTermAreaTurnsRedOnlyAboveTheTarget)
{
    // Without a momentary curve, the colours below can come only from the short-term area.
    fillHistory (-infinity, -10.0f);

    frame.settings.target = -14.0f;
    auto image = render();
    EXPECT_TRUE (isReddish (image.getPixelAt (460, 190))) << "between the curve (184.5) and the target (202.7)";
    EXPECT_TRUE (isBlueOverPanel (image.getPixelAt (460, 290))) << "below the target";

    // -9 maps to y = 139 + 273 * 9 / 60, about 180, above the curve at 184.5. The pixel at 190 is
    // inside the area as before, but no part of it passes the target now.
    frame.settings.target = -9.0f;
    image = render();
    EXPECT_TRUE (isBlueOverPanel (image.getPixelAt (460, 190))) << "the curve stays under a -9 target";
}

TEST_F (MeterPaintingPixels, SideMeterIsRedBetweenValueAndTarget)
{
    frame.settings.target = -14.0f;
    // Momentary is the track at x = 71 and short-term the one at x = 98. Momentary exceeds the
    // target by 4, so only the stretch between the two is red and the rest below stays blue.
    readings.momentaryLufs = -10.0f;
    readings.shortTermLufs = -infinity;
    const auto image = render();

    EXPECT_TRUE (coloursClose (image.getPixelAt (71, 192), MeterPalette::warning));
    EXPECT_TRUE (isBlueOverPanel (image.getPixelAt (71, 300)));
    EXPECT_TRUE (coloursClose (image.getPixelAt (98, 300), levelTrack)) << "no short-term value, empty track";
}

TEST_F (MeterPaintingPixels, DistributionBarsAboveTheTargetAreRed)
{
    frame.settings.target = -14.0f;
    // -14.2 gives (60 - 14.2) * 2 = 91.6 and so bin 91; the -13.8 written over 300 of the points
    // gives 92.4 and bin 92. The two neighbouring bins meet at the target.
    fillHistory (-14.2f, -infinity);

    for (size_t i = 0; i < 300; ++i)
        frame.history.momentary[i] = -13.8f;

    const auto image = render();
    // The bars are translucent, so the expected colour is the bar's colour laid over the panel. A
    // bin is less than two pixels wide, which makes the x positions exact: 596 and 598 are
    // adjacent bins.
    EXPECT_TRUE (coloursClose (image.getPixelAt (596, 560), MeterPalette::panel.overlaidWith (MeterPalette::accent.withAlpha (0.8f)), 3)) << "bin 91";
    EXPECT_TRUE (coloursClose (image.getPixelAt (598, 560), MeterPalette::panel.overlaidWith (MeterPalette::warning.withAlpha (0.8f)), 3)) << "bin 92";
}

TEST_F (MeterPaintingPixels, FewPointsOccupyTheRightPartOfTheWindow)
{
    // Ten seconds hold 100 points, with 99 gaps across 510 units. The oldest of 50 points is 49
    // gaps left of the right edge at 652: 652 - 49 * 510 / 99 = 399.6. Nothing may be drawn to the
    // left of it.
    graphWindowSeconds = 10;
    fillHistory (-infinity, -20.0f);
    frame.history.count = 50;
    const auto image = render();

    EXPECT_TRUE (coloursClose (image.getPixelAt (393, 300), MeterPalette::panel)) << "left of the oldest point at 399.6";
    EXPECT_TRUE (isBlueOverPanel (image.getPixelAt (405, 300)));
}

TEST_F (MeterPaintingPixels, DistributionUsesOnlyTheShownWindow)
{
    graphWindowSeconds = 30;

    // The last 600 of 700 points.
    for (size_t k = 100; k < 700; ++k)
        frame.history.momentary[k - 100] = k < 400 ? -50.0f : -20.0f;

    frame.history.count = HistoryPoints::capacity;
    const auto image = render();

    EXPECT_TRUE (coloursClose (image.getPixelAt (464, 560), MeterPalette::panel)) << "bin of -50, older than 30 s";
    EXPECT_TRUE (isBlueOverPanel (image.getPixelAt (576, 560))) << "bin of -20";
}

TEST_F (MeterPaintingPixels, CanvasScalesWithTheWindowInEachDirection)
{
    frame.status.paused = true;

    // The status dot at (751, 34) is the probe. At 1560 by 1020 both factors are 1.5, giving
    // (1126, 51); at 1200 by 600 they differ, 1200 / 1040 and 600 / 680, giving (866, 30).
    EXPECT_TRUE (coloursClose (render (1560, 1020).getPixelAt (1126, 51), MeterPalette::accentPale));
    EXPECT_TRUE (coloursClose (render (1200, 600).getPixelAt (866, 30), MeterPalette::accentPale));
}

TEST_F (MeterPaintingPixels, DegenerateSizesAndNonFiniteInputPaintSafely)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    // NaN and infinity are mixed over the readings, the bar level and both curves, to reach the
    // text, bar and graph drawing in one frame.
    readings.integratedLufs = nan;
    readings.momentaryLufs = infinity;
    readings.shortTermLufs = nan;
    readings.truePeakMaxDbtp = nan;
    readings.rmsDbfs[0] = nan;
    readings.measuredSeconds = std::numeric_limits<double>::infinity();
    barLevelDb[0] = infinity;
    fillHistory (nan, infinity);

    const auto empty = render (0, 0, 8, 8);
    EXPECT_EQ (empty.getPixelAt (4, 4).getAlpha(), 0) << "a window without area paints nothing";

    // Even a single pixel must be fully covered, and the stretched window must show the background
    // right at its left edge.
    EXPECT_EQ (render (1, 1).getPixelAt (0, 0).getAlpha(), 255);
    EXPECT_TRUE (coloursClose (render (1200, 600).getPixelAt (1, 300), MeterPalette::background));
}

TEST_F (MeterPaintingPixels, SurroundRowsEachShowTheirOwnChannelLabelled)
{
    // Counts pixels near a colour instead of testing one, because the exact pixels of a glyph
    // depend on the font. The wide tolerance of 40 takes in softened edges.
    const auto pixelsLike = [] (const juce::Image& image, juce::Rectangle<float> area, juce::Colour colour)
    {
        int count = 0;
        for (int y = (int) area.getY(); y < (int) area.getBottom(); ++y)
            for (int x = (int) area.getX(); x < (int) area.getRight(); ++x)
                count += coloursClose (image.getPixelAt (x, y), colour, 40) ? 1 : 0;
        return count;
    };

    for (const auto& set : { juce::AudioChannelSet::create5point0(), juce::AudioChannelSet::create5point1(),
                             juce::AudioChannelSet::create7point0(), juce::AudioChannelSet::create7point1(),
                             juce::AudioChannelSet::create5point1point2(), juce::AudioChannelSet::create5point1point4(),
                             juce::AudioChannelSet::create7point1point2(), juce::AudioChannelSet::create7point1point4(),
                             juce::AudioChannelSet::create9point1point6() })
    {
        frame.inputLayout = set;
        const LevelDisplayLayout layout (SpeakerLayout::of (set));
        // The loops below ask for a row per channel, so a layout with a different number of rows
        // must stop the test here.
        ASSERT_EQ (layout.getNumRows(), set.size());

        for (int lit = 0; lit < set.size(); ++lit)
        {
            SCOPED_TRACE (set.getDescription() + ", channel " + juce::String (lit));
            // One channel is lit at a time, and the bar must appear in the row with the same index
            // and in no other. Two swapped channels would fail both rows.
            std::fill (std::begin (barLevelDb), std::end (barLevelDb), -infinity);
            // Gives every row a peak number to draw, while staying below full scale.
            std::fill (std::begin (readings.samplePeakDbfs), std::end (readings.samplePeakDbfs), -12.5f);
            barLevelDb[lit] = -30.0f;
            const auto image = render();

            for (int row = 0; row < set.size(); ++row)
            {
                const auto track = layout.getRow (row).track;
                // At -30 the lit bar covers half of its track, so a quarter of the way along is
                // filled and three quarters along is empty in every row.
                const auto quarter = image.getPixelAt ((int) (track.getX() + track.getWidth() / 4), (int) track.getCentreY());
                EXPECT_EQ (! coloursClose (quarter, levelTrack, 10), row == lit) << "row " << row;
                EXPECT_TRUE (coloursClose (image.getPixelAt ((int) (track.getX() + track.getWidth() * 0.75f), (int) track.getCentreY()),
                                           levelTrack)) << "row " << row << ": a bar at -30 dB ends halfway";
                EXPECT_GT (pixelsLike (image, layout.getRow (row).letter, MeterPalette::text), 4) << "row " << row << " has its letter";
                EXPECT_GT (pixelsLike (image, layout.getRow (row).number, MeterPalette::text), 4) << "row " << row << " has its peak";
            }
        }
    }

    // 7.1: the side pair starts the right-hand column, the LFE ends the left one.
    frame.inputLayout = juce::AudioChannelSet::create7point1();
    // Clears the last channel lit by the loop, which would otherwise stay at -30.
    std::fill (std::begin (barLevelDb), std::end (barLevelDb), -infinity);
    // In this set index 4 is the left side channel and index 3 the LFE. The level and the clipping
    // peak go to different channels, so the bar and the mark are checked separately.
    barLevelDb[4] = 0.0f;
    readings.samplePeakDbfs[3] = 0.0f;
    const auto image = render();
    EXPECT_FALSE (coloursClose (image.getPixelAt (300, 535), levelTrack, 10)) << "Lss";
    EXPECT_TRUE (coloursClose (image.getPixelAt (100, 535), levelTrack)) << "L";
    EXPECT_TRUE (coloursClose (image.getPixelAt (170, 571), MeterPalette::warning)) << "the LFE's clip mark";
    EXPECT_TRUE (coloursClose (image.getPixelAt (170, 535), levelTrack)) << "no clip mark on L";
}
