/*
 * Compares the multichannel readings of LoudnessAnalyzer with a ReferenceEngine given libebur128
 * positions by hand, and with values worked out from BS.1770's channel weights. The analyzer gets
 * its positions through a SpeakerLayout, so a channel mapped to the wrong speaker shows up as a
 * different loudness. Signals are fed in 100 ms steps, each closed by a commit, which makes the
 * final peak and RMS those of the last step. The LFE is made loud on purpose: it must count for
 * peaks and levels but not for loudness.
 */
#include "LoudnessTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace loudness_test;

namespace
{
    /** Feeds the signal 100 ms at a time, each step closed by a committing measurement. */
    MeterSnapshot measureInSteps (LoudnessAnalyzer& analyzer, const std::vector<float>& signal, double rate, int channels)
    {
        MeterSnapshot last;
        const auto total = frameCount (signal, channels);

        // Each end is computed from the step number, so rounding does not add up at rates where
        // 100 ms is no whole number of frames. The minimum cuts the last step to what is left, and
        // an empty signal returns the record untouched.
        for (std::int64_t fed = 0, step = 1; fed < total; ++step)
        {
            const auto end = std::min<std::int64_t> (total, std::llround ((double) step * rate / 10.0));
            // An ASSERT macro returns from a void function only, so a helper with a result has to
            // use EXPECT.
            EXPECT_TRUE (analyzer.addFrames (signal.data() + fed * channels, (int) (end - fed)));
            fed = end;
            analyzer.measure (last, true);
        }

        return last;
    }

    /** A different tone and level in every channel, the fourth (the LFE) loudest of all. */
    std::vector<float> multichannelProgramme (double rate, double seconds, int channels)
    {
        // One entry for each of up to 16 channels. The levels and frequencies all differ, so
        // channels that change places show in the peak and RMS readings.
        const double levelsDb[] { -26.0, -29.0, -23.0, -3.0, -31.0, -33.0, -35.0, -27.0,
                                  -30.0, -34.0, -28.0, -32.0, -36.0, -25.0, -37.0, -29.5 };
        const double frequencies[] { 1000.0, 440.0, 2500.0, 60.0, 800.0, 1500.0, 3000.0, 5000.0,
                                     650.0, 1200.0, 2000.0, 3500.0, 4200.0, 900.0, 1800.0, 6000.0 };
        const auto count = std::llround (seconds * rate);
        std::vector<float> frames;

        for (std::int64_t f = 0; f < count; ++f)
        {
            // Each channel swells and fades at its own pace, so the windows see changing loudness.
            const double t = (double) f / rate;

            for (int c = 0; c < channels; ++c)
            {
                // Moves between 0 and 1 with a period of 2 + c seconds. The LFE, channel 3, has a
                // period of 5 s and reaches its full -3 dBFS at 1.25 s, early enough for the 6 s
                // signals as well.
                const double swell = 0.5 + 0.5 * std::sin (2.0 * pi * t / (2.0 + c));
                const double amplitude = std::pow (10.0, levelsDb[c] / 20.0) * swell;
                frames.push_back ((float) (amplitude * std::sin (2.0 * pi * frequencies[c] * t)));
            }
        }

        return frames;
    }
}

TEST (SurroundLoudness, SevenPointOneFollowsAnEngineWithTheSpeakerPositions)
{
    const double rate = 48000.0;
    const auto signal = multichannelProgramme (rate, 12.0, 8);

    LoudnessAnalyzer analyzer;
    // Only the name of the set is given here, while the reference below gets its positions spelt
    // out, so the two share no mapping.
    ASSERT_TRUE (analyzer.prepare (rate, SpeakerLayout::of (juce::AudioChannelSet::create7point1())));
    const auto measured = measureInSteps (analyzer, signal, rate, 8);

    // L R C LFE, the side pair at ±90°, the rear pair at ±135°.
    ReferenceEngine reference (rate, { EBUR128_Mp030, EBUR128_Mm030, EBUR128_Mp000, EBUR128_UNUSED,
                                       EBUR128_Mp090, EBUR128_Mm090, EBUR128_Mp135, EBUR128_Mm135 });
    reference.feedUpTo (signal, frameCount (signal, 8));

    EXPECT_NEAR (measured.integratedLufs, reference.integrated(), 0.01);
    EXPECT_NEAR (measured.momentaryLufs, reference.momentary(), 0.01);
    EXPECT_NEAR (measured.shortTermLufs, reference.shortTerm(), 0.01);
    EXPECT_NEAR (measured.truePeakMaxDbtp, reference.truePeakDbtp(), 0.01);
    // The other channels stay at or below -23 dBFS, so a true peak this high can come from the LFE
    // alone.
    EXPECT_GT (measured.truePeakMaxDbtp, -3.5) << "the LFE's peak counts";

    // Peak and RMS of the last 100 ms, every channel the LFE included.
    const auto total = frameCount (signal, 8);
    for (int c = 0; c < 8; ++c)
    {
        double peak = 0.0, sumSquares = 0.0;
        // The signal lasts 12 s, a whole number of steps, so the last commit covered exactly these
        // 4800 frames.
        for (auto f = total - 4800; f < total; ++f)
        {
            const double x = signal[(size_t) (f * 8 + c)];
            peak = std::max (peak, std::abs (x));
            sumSquares += x * x;
        }
        EXPECT_NEAR (measured.samplePeakDbfs[c], 20.0 * std::log10 (peak), 0.001) << c;
        EXPECT_NEAR (measured.rmsDbfs[c], 20.0 * std::log10 (std::sqrt (sumSquares / 4800.0)), 0.001) << c;
    }
}

TEST (SurroundLoudness, EachSpeakerWeighsByItsPosition)
{
    // One 1 kHz tone at -20 dBFS in a single channel; its loudness against the
    // same tone in L: +1.49 LU (10 log10 1.41) at ear level from ±60° to ±120°,
    // 0 elsewhere (the heights too), nothing from the LFE.
    const double rate = 48000.0;
    using Set = juce::AudioChannelSet;
    const double sideWeightLu = 10.0 * std::log10 (1.41);
    const struct
    {
        Set set;
        // Index in the set's own channel order, which differs between sets: Lrs is channel 6 in
        // 7.1 but 10 in 9.1.6, where the heights come before it.
        int channel;
        double relativeLu;   // NaN: no loudness at all
    } cases[] {
        { Set::create7point1(), 0, 0.0 },            // L
        { Set::create7point1(), 2, 0.0 },            // C
        { Set::create7point1(), 3, std::nan ("") },  // LFE
        { Set::create7point1(), 4, sideWeightLu },   // Lss
        { Set::create7point1(), 5, sideWeightLu },   // Rss
        { Set::create7point1(), 6, 0.0 },            // Lrs
        { Set::create7point1(), 7, 0.0 },            // Rrs
        { Set::create7point0(), 3, sideWeightLu },   // Lss
        { Set::create7point0(), 6, 0.0 },            // Rrs
        { Set::create5point1(), 3, std::nan ("") },  // LFE
        { Set::create5point1(), 4, sideWeightLu },   // Ls
        { Set::create5point0(), 4, sideWeightLu },   // Rs
        { Set::mono(), 0, 0.0 },
        { Set::stereo(), 1, 0.0 },
        { Set::create9point1point6(), 12, sideWeightLu },   // Lw at ±60°
        { Set::create9point1point6(), 13, sideWeightLu },   // Rw
        { Set::create9point1point6(), 4, sideWeightLu },    // Lss
        { Set::create9point1point6(), 10, 0.0 },            // Lrs
        { Set::create9point1point6(), 6, 0.0 },             // Ltf
        { Set::create9point1point6(), 9, 0.0 },             // Rtr
        { Set::create9point1point6(), 14, 0.0 },            // Lts
        { Set::create9point1point6(), 3, std::nan ("") },   // LFE
        { Set::create5point1point2(), 4, sideWeightLu },    // Ls
        { Set::create5point1point2(), 7, 0.0 },             // Rts
    };

    const auto integratedOf = [rate] (const Set& set, int channel)
    {
        // A gain of -300 dB leaves the other channels far below the -70 LUFS absolute gate of
        // BS.1770. With the tone in the LFE nothing passes that gate, and the integrated loudness
        // is negative infinity.
        std::vector<double> gains ((size_t) set.size(), -300.0);
        gains[(size_t) channel] = 0.0;
        const auto signal = makeSteppedSine (rate, set.size(), 1000.0, { { -20.0, 2.0 } }, 0.0, gains);
        LoudnessAnalyzer analyzer;
        EXPECT_TRUE (analyzer.prepare (rate, SpeakerLayout::of (set)));
        return (double) measureInSteps (analyzer, signal, rate, set.size()).integratedLufs;
    };

    // Serves as the zero point for the cases of each layout. The absolute value is asserted as
    // well, because an error common to them all would cancel in the differences.
    const auto left = integratedOf (Set::create7point1(), 0);
    ASSERT_NEAR (left, -23.0, 0.1);   // -20 dBFS sine in one front channel: -3 LU

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.set.getDescription() + " channel " + juce::String (c.channel));
        const auto measured = integratedOf (c.set, c.channel);

        // NaN equals nothing, not even itself, so the marker can be recognised only with isnan.
        if (std::isnan (c.relativeLu))
            EXPECT_EQ (measured, -std::numeric_limits<double>::infinity());
        else
            EXPECT_NEAR (measured - left, c.relativeLu, 0.01);
    }
}

TEST (SurroundLoudness, SpeakersWithoutKnownPositionsAreRefused)
{
    using Set = juce::AudioChannelSet;
    LoudnessAnalyzer analyzer;

    // Six and twelve channels would fit 5.1 and 7.1.4, so these sets are refused for their unknown
    // positions and not for their size.
    for (const auto& set : { Set::discreteChannels (6), Set::ambisonic (1), Set::discreteChannels (12) })
        EXPECT_FALSE (analyzer.prepare (48000.0, SpeakerLayout::of (set))) << set.getDescription();

    // A bare count says nothing about positions. Three and four are refused here, while LCR and
    // quadraphonic are accepted below because they name their speakers.
    for (const int channels : { 0, 3, 4, 9 })
        EXPECT_FALSE (analyzer.prepare (48000.0, channels)) << channels;

    // Files bring more than the plug-in offers: every speaker at a known position is measured.
    for (const auto& set : { Set::createLCR(), Set::quadraphonic(), Set::create6point1(), Set::create7point1SDDS() })
        EXPECT_TRUE (analyzer.prepare (48000.0, SpeakerLayout::of (set))) << set.getDescription();

    EXPECT_TRUE (analyzer.prepare (48000.0, SpeakerLayout::fileDefault (8)))
        << "any order of a measured layout's speakers";
}

TEST (ImmersiveLoudness, EachBedFollowsAnEngineSetUpByHand)
{
    // Each bed in JUCE's channel order, and the position libebur128 is given
    // for each channel: ear level at ±60°..±120° weighs 1.41, every height 1.0.
    using Set = juce::AudioChannelSet;
    const double rate = 48000.0;
    const struct
    {
        Set set;
        const char* labels;
        std::vector<int> positions;
    } cases[] {
        { Set::create5point1point2(), "L R C LFE Ls Rs Lts Rts",
          { EBUR128_Mp030, EBUR128_Mm030, EBUR128_Mp000, EBUR128_UNUSED, EBUR128_Mp110, EBUR128_Mm110,
            EBUR128_Up090, EBUR128_Um090 } },
        { Set::create5point1point4(), "L R C LFE Ls Rs Ltf Rtf Ltr Rtr",
          { EBUR128_Mp030, EBUR128_Mm030, EBUR128_Mp000, EBUR128_UNUSED, EBUR128_Mp110, EBUR128_Mm110,
            EBUR128_Up045, EBUR128_Um045, EBUR128_Up135, EBUR128_Um135 } },
        { Set::create7point1point2(), "L R C LFE Lss Rss Lrs Rrs Lts Rts",
          { EBUR128_Mp030, EBUR128_Mm030, EBUR128_Mp000, EBUR128_UNUSED, EBUR128_Mp090, EBUR128_Mm090,
            EBUR128_Mp135, EBUR128_Mm135, EBUR128_Up090, EBUR128_Um090 } },
        { Set::create7point1point4(), "L R C LFE Lss Rss Ltf Rtf Ltr Rtr Lrs Rrs",
          { EBUR128_Mp030, EBUR128_Mm030, EBUR128_Mp000, EBUR128_UNUSED, EBUR128_Mp090, EBUR128_Mm090,
            EBUR128_Up045, EBUR128_Um045, EBUR128_Up135, EBUR128_Um135, EBUR128_Mp135, EBUR128_Mm135 } },
        { Set::create9point1point6(), "L R C LFE Lss Rss Ltf Rtf Ltr Rtr Lrs Rrs Lw Rw Lts Rts",
          { EBUR128_Mp030, EBUR128_Mm030, EBUR128_Mp000, EBUR128_UNUSED, EBUR128_Mp090, EBUR128_Mm090,
            EBUR128_Up045, EBUR128_Um045, EBUR128_Up135, EBUR128_Um135, EBUR128_Mp135, EBUR128_Mm135,
            EBUR128_Mp060, EBUR128_Mm060, EBUR128_Up090, EBUR128_Um090 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.set.getDescription());
        const auto speakers = SpeakerLayout::of (c.set);
        juce::StringArray labels;
        for (int channel = 0; channel < speakers.size(); ++channel)
            labels.add (SpeakerLayout::labelOf (speakers[channel]));
        // The positions in the table are written in this order. If the set had another one, they
        // would belong to the wrong speakers and the comparison would mean nothing, so the test
        // stops here.
        ASSERT_EQ (labels.joinIntoString (" "), c.labels);

        const auto channels = c.set.size();
        // Six seconds fill the 3 s short-term window and take the LFE through its loudest moment
        // at 1.25 s.
        const auto signal = multichannelProgramme (rate, 6.0, channels);
        LoudnessAnalyzer analyzer;
        ASSERT_TRUE (analyzer.prepare (rate, speakers));
        const auto measured = measureInSteps (analyzer, signal, rate, channels);

        ReferenceEngine reference (rate, c.positions);
        reference.feedUpTo (signal, frameCount (signal, channels));

        EXPECT_NEAR (measured.integratedLufs, reference.integrated(), 0.01);
        EXPECT_NEAR (measured.shortTermLufs, reference.shortTerm(), 0.01);
        EXPECT_NEAR (measured.truePeakMaxDbtp, reference.truePeakDbtp(), 0.01);
        EXPECT_GT (measured.truePeakMaxDbtp, -3.5) << "the LFE's peak counts";
        // Negative infinity here would mean that the levels stop short of the bed's channel count,
        // which goes up to 16.
        EXPECT_TRUE (std::isfinite (measured.samplePeakDbfs[(size_t) channels - 1])) << "the last channel has its level";
    }
}

TEST (ImmersiveLoudness, TechThreeThreeFourOneStyleToneInEachBed)
{
    // 1 kHz in every channel at its own level, the LFE at -3 dBFS. At 1 kHz
    // the K-weighting's gain and BS.1770's -0.691 offset cancel, so a sine of
    // amplitude A in a channel of weight G adds G A² / 2 to the power whose
    // logarithm is the reading.
    using Set = juce::AudioChannelSet;
    const double rate = 48000.0;
    constexpr double side = 1.41, other = 1.0, lfe = 0.0;
    const struct
    {
        Set set;
        std::vector<double> levelsDb;
        std::vector<double> weights;
    } cases[] {
        { Set::create5point1point2(), { -28, -28, -24, -3, -30, -30, -32, -32 },
          { other, other, other, lfe, side, side, other, other } },
        { Set::create5point1point4(), { -28, -28, -24, -3, -30, -30, -33, -33, -35, -35 },
          { other, other, other, lfe, side, side, other, other, other, other } },
        { Set::create7point1point2(), { -28, -28, -24, -3, -30, -30, -32, -32, -34, -34 },
          { other, other, other, lfe, side, side, other, other, other, other } },
        { Set::create7point1point4(), { -28, -28, -24, -3, -30, -30, -33, -33, -35, -35, -32, -32 },
          { other, other, other, lfe, side, side, other, other, other, other, other, other } },
        { Set::create9point1point6(), { -28, -28, -24, -3, -30, -30, -33, -33, -35, -35, -32, -32, -31, -31, -34, -34 },
          { other, other, other, lfe, side, side, other, other, other, other, other, other, side, side, other, other } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.set.getDescription());
        double power = 0.0;
        // A level in dB gives A² as 10^(dB/10), halved for the mean square of a sine. For 5.1.2
        // the weighted sum is about 0.00317 for L and R, 0.00398 for C, 0.00282 for the surrounds
        // and 0.00126 for the heights, together 0.01123; half of that reads about -22.5 LUFS.
        for (size_t channel = 0; channel < c.levelsDb.size(); ++channel)
            power += c.weights[channel] * std::pow (10.0, c.levelsDb[channel] / 10.0) / 2.0;
        const double expected = 10.0 * std::log10 (power);

        // The tone itself is at 0 dB, so the list of gains sets the level of each channel
        // directly.
        const auto signal = makeSteppedSine (rate, c.set.size(), 1000.0, { { 0.0, 20.0 } }, 0.0, c.levelsDb);
        LoudnessAnalyzer analyzer;
        ASSERT_TRUE (analyzer.prepare (rate, SpeakerLayout::of (c.set)));
        const auto measured = measureInSteps (analyzer, signal, rate, c.set.size());

        EXPECT_NEAR (measured.integratedLufs, expected, 0.05);
        EXPECT_NEAR (measured.momentaryLufs, expected, 0.05);

        // The same bed without its LFE reads the same: a loud LFE does not count.
        auto withoutLfe = c.levelsDb;
        // Channel 3 is the LFE in each of the five beds, and -300 dB makes it practically silent.
        withoutLfe[3] = -300.0;
        const auto quiet = makeSteppedSine (rate, c.set.size(), 1000.0, { { 0.0, 20.0 } }, 0.0, withoutLfe);
        LoudnessAnalyzer second;
        ASSERT_TRUE (second.prepare (rate, SpeakerLayout::of (c.set)));
        // Compared with the first measurement and not with the computed value, so the errors
        // common to both runs cancel and the tolerance can be fifty times tighter.
        EXPECT_NEAR (measureInSteps (second, quiet, rate, c.set.size()).integratedLufs, measured.integratedLufs, 0.001);
        // The next loudest channel is C at -24 dBFS, far below this peak.
        EXPECT_NEAR (measured.truePeakMaxDbtp, -3.0, 0.1) << "the LFE's peak is the programme's";
    }
}
