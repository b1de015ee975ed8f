/*
 * Checks the rules that choose words, numbers and colours for the panel around the graphs, from
 * the status line to the captions that name the input. The functions are called with plain values
 * and nothing is painted, apart from one test that measures the status words in the real font.
 * Much of it concerns precedence and thresholds: which flag wins when several are set, and on
 * which side an exact limit falls.
 */
#include "theme/MeterFont.h"
#include "theme/MeterPalette.h"
#include "editor/MeterRules.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
constexpr float infinity = std::numeric_limits<float>::infinity();
} // namespace

TEST (MeterPanelRules, StatusWordColourAndFooterFollowTheFlags)
{
    struct Case
    {
        // Filled by position: analysis failure, dropped frames, invalid samples, paused, waiting
        // for play. The last may be left out, so a new field placed among them would shift the
        // cases below.
        MeterStatus flags;
        const char* word;
        juce::Colour colour;
        const char* footer;
    };

    // Warnings come before paused, and paused before waiting. Among warnings the footer names
    // failure first, then dropped frames, then invalid samples: with 5 dropped and 7 invalid it
    // reports the full buffer.
    const Case cases[] {
        { { false, 0, 0, false }, "MONITORING", MeterPalette::accentLight, "Audio passes through unchanged" },
        { { false, 0, 0, true }, "PAUSED", MeterPalette::accentPale, "Audio passes through unchanged" },
        { { false, 0, 0, false, true }, "WAITING FOR PLAY", MeterPalette::accentPale, "Audio passes through unchanged" },
        { { false, 0, 0, true, true }, "PAUSED", MeterPalette::accentPale, "Audio passes through unchanged" },
        { { false, 5, 0, false, true }, "CHECK INPUT", MeterPalette::warning, "BUFFER FULL / RESET AND MEASURE" },
        { { true, 5, 7, true }, "CHECK INPUT", MeterPalette::warning, "ANALYSIS ERROR" },
        { { false, 5, 7, false }, "CHECK INPUT", MeterPalette::warning, "BUFFER FULL / RESET AND MEASURE" },
        { { false, 0, 1, false }, "CHECK INPUT", MeterPalette::warning, "INVALID INPUT / CHECK SOURCE" },
        { { false, 0, 1, true }, "CHECK INPUT", MeterPalette::warning, "INVALID INPUT / CHECK SOURCE" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.footer);
        EXPECT_EQ (statusWord (c.flags), c.word);
        EXPECT_EQ (statusColour (c.flags), c.colour);
        EXPECT_EQ (footerText (c.flags), c.footer);
        // The footer has just two colours. It is in the warning colour exactly when the status
        // word is, and muted for both the light and the pale accent.
        EXPECT_EQ (footerColour (isWarning (c.flags)),
                   c.colour == MeterPalette::warning ? MeterPalette::warning : MeterPalette::textMuted);
    }
}

TEST (MeterPanelRules, EveryStatusWordFitsBetweenItsDotAndTheDonateButton)
{
    // The status is set in 11 + 1 units bold from x 764; the Donate button starts at 912.
    const auto font = makeMeterFont (12.0f, juce::Font::bold);

    // One status for each of the four words. The space from 764 to 912 is 148 units, so a limit of
    // 136 keeps 12 clear before the button; a longer word needs checking here.
    for (const auto& flags : { MeterStatus { true }, MeterStatus { false, 0, 0, true }, MeterStatus { false, 0, 0, false, true },
                               MeterStatus {} })
        EXPECT_LE (font.getStringWidthFloat (statusWord (flags)), 136.0f) << statusWord (flags);
}

TEST (MeterPanelRules, LoudnessRangeWaitsThreeSecondsAndIsProvisionalForAMinute)
{
    // Both limits belong to the later state: 3.0 s shows the number and 60.0 s drops
    // "provisional". The dashes depend on time alone, so a range of 0.0 after two minutes is shown
    // as a number.
    EXPECT_EQ (loudnessRangeText (7.0f, 0.0), "--");
    EXPECT_EQ (loudnessRangeText (7.0f, 2.9), "--");
    EXPECT_EQ (loudnessRangeText (7.0f, 3.0), "7.0");
    EXPECT_EQ (loudnessRangeText (0.0f, 120.0), "0.0");

    EXPECT_EQ (loudnessRangeUnit (0.0), "LU / provisional");
    EXPECT_EQ (loudnessRangeUnit (59.9), "LU / provisional");
    EXPECT_EQ (loudnessRangeUnit (60.0), "LU");
}

TEST (MeterPanelRules, TruePeakWarnsOnlyStrictlyAboveTheCeiling)
{
    // A peak equal to the ceiling keeps the text colour, unlike clipping below, where 0.0 itself
    // already counts.
    EXPECT_EQ (truePeakColour (-1.0f, -1.0f), MeterPalette::text);
    EXPECT_EQ (truePeakColour (-0.9f, -1.0f), MeterPalette::warning);
    EXPECT_EQ (truePeakColour (-infinity, 0.0f), MeterPalette::text);
    EXPECT_EQ (truePeakColour (0.1f, 0.0f), MeterPalette::warning);
}

TEST (MeterPanelRules, ClippingStartsAtFullScale)
{
    EXPECT_TRUE (isClipping (0.0f));
    EXPECT_TRUE (isClipping (0.5f));
    EXPECT_FALSE (isClipping (-0.1f));
    EXPECT_FALSE (isClipping (-infinity));
}

TEST (MeterPanelRules, DistanceToTargetIsSignedOrDashes)
{
    struct Case { float target; float integrated; juce::String expected; };
    // The text is target minus integrated, the change needed to reach the target: -14 - (-16) =
    // +2.0. A difference of -0.04 rounds to "-0.0" and keeps its minus, while an exact match has
    // no sign. Without a finite reading there are dashes.
    const Case cases[] {
        { -14.0f, -16.0f, "+2.0 LU" },
        { -14.0f, -12.3f, "-1.7 LU" },
        { -14.0f, -13.96f, "-0.0 LU" },
        { -14.0f, -14.0f, "0.0 LU" },
        { -23.0f, -infinity, "-- LU" },
        { -23.0f, std::numeric_limits<float>::quiet_NaN(), "-- LU" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (targetDistanceText (c.target, c.integrated), c.expected) << c.target << " vs " << c.integrated;
}

TEST (MeterPanelRules, InputModeAndLevelCaptionNameTheLayout)
{
    using Set = juce::AudioChannelSet;
    // Mono changes the input text but keeps the stereo caption, and a disabled set is named as
    // stereo in both. Larger sets use their channel numbers in both texts.
    const struct { Set set; const char* input; const char* caption; } cases[] {
        { Set::mono(), "MONO INPUT", "STEREO LEVEL / dBFS" },
        { Set::stereo(), "STEREO INPUT", "STEREO LEVEL / dBFS" },
        { Set::disabled(), "STEREO INPUT", "STEREO LEVEL / dBFS" },
        { Set::create5point1(), "5.1 INPUT", "5.1 LEVEL / dBFS" },
        { Set::create5point1point2(), "5.1.2 INPUT", "5.1.2 LEVEL / dBFS" },
        { Set::create7point1point2(), "7.1.2 INPUT", "7.1.2 LEVEL / dBFS" },
        { Set::create7point1point4(), "7.1.4 INPUT", "7.1.4 LEVEL / dBFS" },
        { Set::create9point1point6(), "9.1.6 INPUT", "9.1.6 LEVEL / dBFS" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (inputModeText (SpeakerLayout::of (c.set)), c.input) << c.set.getDescription();
        EXPECT_EQ (levelCaption (SpeakerLayout::of (c.set)), c.caption) << c.set.getDescription();
    }
}
