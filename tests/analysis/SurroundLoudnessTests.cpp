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

        for (std::int64_t fed = 0, step = 1; fed < total; ++step)
        {
            const auto end = std::min<std::int64_t> (total, std::llround ((double) step * rate / 10.0));
            EXPECT_TRUE (analyzer.addFrames (signal.data() + fed * channels, (int) (end - fed)));
            fed = end;
            analyzer.measure (last, true);
        }

        return last;
    }

    /** A different tone and level in every channel, the LFE loudest of all. */
    std::vector<float> sevenPointOneProgramme (double rate, double seconds)
    {
        const double levelsDb[] { -26.0, -29.0, -23.0, -3.0, -31.0, -33.0, -35.0, -27.0 };
        const double frequencies[] { 1000.0, 440.0, 2500.0, 60.0, 800.0, 1500.0, 3000.0, 5000.0 };
        const auto count = std::llround (seconds * rate);
        std::vector<float> frames;

        for (std::int64_t f = 0; f < count; ++f)
        {
            // Each channel swells and fades at its own pace, so the windows see changing loudness.
            const double t = (double) f / rate;

            for (int c = 0; c < 8; ++c)
            {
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
    const auto signal = sevenPointOneProgramme (rate, 12.0);

    LoudnessAnalyzer analyzer;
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
    EXPECT_GT (measured.truePeakMaxDbtp, -3.5) << "the LFE's peak counts";

    // Peak and RMS of the last 100 ms, every channel the LFE included.
    const auto total = frameCount (signal, 8);
    for (int c = 0; c < 8; ++c)
    {
        double peak = 0.0, sumSquares = 0.0;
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
    // same tone in L: +1.49 LU (10 log10 1.41) at ±90° and ±110°, 0 elsewhere,
    // nothing from the LFE.
    const double rate = 48000.0;
    using Set = juce::AudioChannelSet;
    const double sideWeightLu = 10.0 * std::log10 (1.41);
    const struct
    {
        Set set;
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
    };

    const auto integratedOf = [rate] (const Set& set, int channel)
    {
        std::vector<double> gains ((size_t) set.size(), -300.0);
        gains[(size_t) channel] = 0.0;
        const auto signal = makeSteppedSine (rate, set.size(), 1000.0, { { -20.0, 2.0 } }, 0.0, gains);
        LoudnessAnalyzer analyzer;
        EXPECT_TRUE (analyzer.prepare (rate, SpeakerLayout::of (set)));
        return (double) measureInSteps (analyzer, signal, rate, set.size()).integratedLufs;
    };

    const auto left = integratedOf (Set::create7point1(), 0);
    ASSERT_NEAR (left, -23.0, 0.1);   // -20 dBFS sine in one front channel: -3 LU

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.set.getDescription() + " channel " + juce::String (c.channel));
        const auto measured = integratedOf (c.set, c.channel);

        if (std::isnan (c.relativeLu))
            EXPECT_EQ (measured, -std::numeric_limits<double>::infinity());
        else
            EXPECT_NEAR (measured - left, c.relativeLu, 0.01);
    }
}

TEST (SurroundLoudness, LayoutsThePlugInDoesNotMeasureAreRefused)
{
    using Set = juce::AudioChannelSet;
    LoudnessAnalyzer analyzer;

    for (const auto& set : { Set::createLCR(), Set::quadraphonic(), Set::create6point1(), Set::create7point1point2(),
                             Set::discreteChannels (6) })
        EXPECT_FALSE (analyzer.prepare (48000.0, SpeakerLayout::of (set))) << set.getDescription();

    for (const int channels : { 0, 3, 4, 9 })
        EXPECT_FALSE (analyzer.prepare (48000.0, channels)) << channels;

    EXPECT_TRUE (analyzer.prepare (48000.0, SpeakerLayout::fileDefault (8)))
        << "any order of a measured layout's speakers";
}
