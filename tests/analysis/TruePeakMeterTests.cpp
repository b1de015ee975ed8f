#include "analysis/TruePeakKernels.h"
#include "analysis/TruePeakMeter.h"

#include <ebur128.h>
#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

// The true peak measured beside the engine must read what libebur128's own
// interpolator reads, for every rate and channel count the meter can be given.

namespace
{
    constexpr double pi = 3.14159265358979323846;

    enum class Signal { quarterRateTone, squareWave, noise, nearNyquistTone };

    const char* nameOf (Signal s)
    {
        switch (s)
        {
            case Signal::quarterRateTone: return "QuarterRateTone";
            case Signal::squareWave:      return "SquareWave";
            case Signal::noise:           return "Noise";
            case Signal::nearNyquistTone: return "NearNyquistTone";
        }

        return "";
    }

    /** Interleaved frames; every channel differs in level and phase, so that
        peaks taken from the wrong channel show. The quarter-rate tone is EBU
        Tech 3341's true-peak signal (12 kHz at 48 kHz): its channels cycle
        through the phases of cases 15 to 18, peaking at -6 dBTP, and the fifth
        channel is case 19's +3 dBTP. At 45 and 60 degrees its peaks fall
        between the samples at twice and four times the rate. */
    std::vector<float> makeSignal (Signal kind, double rate, int channels, double seconds)
    {
        const auto frames = (int) std::lround (seconds * rate);
        std::vector<float> out ((size_t) (frames * channels));
        std::mt19937 random (1770);
        std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
        constexpr double tech3341Phases[] = { 0.0, 45.0, 60.0, 67.5 };

        for (int f = 0; f < frames; ++f)
        {
            for (int c = 0; c < channels; ++c)
            {
                const double level = 0.9 - 0.08 * c;
                double x = 0.0;

                switch (kind)
                {
                    case Signal::quarterRateTone:
                    {
                        const double dbtp = c % 5 == 4 ? 3.0 : -6.0;
                        const double phase = tech3341Phases[c % 4] * pi / 180.0;
                        x = std::pow (10.0, dbtp / 20.0) * std::sin (2.0 * pi * f / 4.0 + phase);
                        break;
                    }
                    case Signal::squareWave:
                        x = level * ((f + 3 * c) % 22 < 11 ? 1.0 : -1.0);
                        break;
                    case Signal::noise:
                        x = level * uniform (random);
                        break;
                    case Signal::nearNyquistTone:
                        x = level * std::sin (2.0 * pi * 0.45 * f + 0.3 * c);
                        break;
                }

                out[(size_t) (f * channels + c)] = (float) x;
            }
        }

        return out;
    }

    struct EngineDestroyer
    {
        void operator() (ebur128_state* s) const { ebur128_destroy (&s); }
    };

    double decibels (double linear) { return 20.0 * std::log10 (linear); }

    struct TruePeakCase
    {
        Signal signal;
        unsigned long rate;
        int channels;
    };

    void PrintTo (const TruePeakCase& c, std::ostream* os)
    {
        *os << nameOf (c.signal) << ", " << c.rate << " Hz, " << c.channels << " channels";
    }

    std::string nameOfCase (const ::testing::TestParamInfo<TruePeakCase>& info)
    {
        return std::string (nameOf (info.param.signal)) + "_" + std::to_string (info.param.rate) + "Hz_"
               + std::to_string (info.param.channels) + "ch";
    }

    std::vector<TruePeakCase> everyCase()
    {
        std::vector<TruePeakCase> cases;

        for (auto signal : { Signal::quarterRateTone, Signal::squareWave, Signal::noise, Signal::nearNyquistTone })
            for (unsigned long rate : { 8000ul, 44100ul, 48000ul, 95999ul, 96000ul, 176400ul, 191999ul, 192000ul, 384000ul })
                for (int channels : { 1, 2, 6, 8 })
                    cases.push_back ({ signal, rate, channels });

        return cases;
    }
}

//==============================================================================
// Each channel's true peak, taken as the engine takes it (the larger of the
// peak between the samples and the sample peak), equals libebur128's reading
// with its own interpolator to 0.001 dB. The meter is fed in pieces of
// changing length, so that every piece continues the filter where the last
// one left it. From 192 kHz on no oversampling is done, and the meter
// measures nothing of its own.
class TruePeakAgainstEngine : public ::testing::TestWithParam<TruePeakCase> {};

TEST_P (TruePeakAgainstEngine, EveryChannelReadsTheEnginesTruePeak)
{
    const auto& param = GetParam();
    const auto frames = makeSignal (param.signal, (double) param.rate, param.channels, 0.15);
    const auto frameTotal = (int) (frames.size() / (size_t) param.channels);

    std::unique_ptr<ebur128_state, EngineDestroyer> engine (ebur128_init ((unsigned int) param.channels, param.rate, 127));
    ASSERT_NE (engine, nullptr);
    ASSERT_EQ (ebur128_add_frames_float (engine.get(), frames.data(), (size_t) frameTotal), EBUR128_SUCCESS);

    TruePeakMeter meter;
    ASSERT_TRUE (meter.prepare (param.rate, param.channels));
    constexpr int pieces[] = { 1, 7, 480, 23, 1024, 5, 600, 2 };

    for (int done = 0, i = 0; done < frameTotal; ++i)
    {
        const int count = std::min (pieces[i % 8], frameTotal - done);
        meter.addFrames (frames.data() + done * param.channels, count);
        done += count;
    }

    for (int c = 0; c < param.channels; ++c)
    {
        double engineTruePeak = 0.0, samplePeak = 0.0;
        ASSERT_EQ (ebur128_true_peak (engine.get(), (unsigned int) c, &engineTruePeak), EBUR128_SUCCESS);
        ASSERT_EQ (ebur128_sample_peak (engine.get(), (unsigned int) c, &samplePeak), EBUR128_SUCCESS);

        SCOPED_TRACE (testing::Message() << "channel " << c);
        EXPECT_NEAR (decibels (std::max (meter.getPeak (c), samplePeak)), decibels (engineTruePeak), 0.001);

        if (param.rate >= 192000)
            EXPECT_EQ (meter.getPeak (c), 0.0);
        else if (param.signal == Signal::quarterRateTone && (c % 4 == 1 || c % 4 == 2))
            EXPECT_GT (decibels (engineTruePeak), decibels (samplePeak) + 0.5) << "the signal has no inter-sample peak";
    }
}

INSTANTIATE_TEST_SUITE_P (SignalsRatesAndLayouts, TruePeakAgainstEngine, ::testing::ValuesIn (everyCase()), nameOfCase);

TEST (TruePeakMeter, TakesOneToSixteenChannels)
{
    TruePeakMeter meter;

    for (int channels : { 0, 17, -1 })
        EXPECT_FALSE (meter.prepare (48000, channels)) << channels;

    for (int channels = 1; channels <= TruePeakMeter::maxChannels; ++channels)
        EXPECT_TRUE (meter.prepare (48000, channels)) << channels;
}

TEST (TruePeakMeter, PrepareStartsFromSilence)
{
    TruePeakMeter meter;
    ASSERT_TRUE (meter.prepare (48000, 2));
    const auto loud = makeSignal (Signal::noise, 48000.0, 2, 0.05);
    meter.addFrames (loud.data(), (int) loud.size() / 2);
    ASSERT_GT (meter.getPeak (1), 0.5);

    // Nothing of the earlier audio may remain, neither the peaks nor the filter's history.
    ASSERT_TRUE (meter.prepare (48000, 2));
    const std::vector<float> silence (2 * 100, 0.0f);
    meter.addFrames (silence.data(), 100);
    EXPECT_EQ (meter.getPeak (0), 0.0);
    EXPECT_EQ (meter.getPeak (1), 0.0);
}

//==============================================================================
// The vector kernel of every instruction set this build holds (the best one
// here, and those a processor without it falls back to) against the scalar
// kernel, on random samples and history, for counts around the vector sizes.
// Both sum in single precision and the vector one fuses its multiply-adds, so
// they may differ in the last bits of a sum; a wrong tap, phase or history
// sample differs by orders of magnitude more.
class TruePeakKernelTargets : public ::testing::TestWithParam<unsigned long> {};

TEST_P (TruePeakKernelTargets, VectorAndScalarKernelsAgreeOnRandomInput)
{
    const auto filter = TruePeakFilter::forRate (GetParam());
    std::mt19937 random (42);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    std::vector<float> samples (4096 + 24);
    std::generate (samples.begin(), samples.end(), [&] { return uniform (random); });
    const float* first = samples.data() + 24;

    std::vector<int> counts (70);
    std::iota (counts.begin(), counts.end(), 0);
    counts.push_back (4096);

    struct DispatchToTheBestTargetAfterwards
    {
        ~DispatchToTheBestTargetAfterwards() { hwy::SetSupportedTargetsForTest (0); }
    } restore;

    for (const auto target : hwy::SupportedAndGeneratedTargets())
    {
        hwy::SetSupportedTargetsForTest (target);
        SCOPED_TRACE (hwy::TargetName (target));

        for (int offset = 0; offset < 24; ++offset)
        {
            for (const int count : counts)
            {
                if (offset + count > 4096)
                    continue;

                const float scalar = TruePeakKernels::largestMagnitudeScalar (first + offset, count, filter);
                const float vector = TruePeakKernels::largestMagnitude (first + offset, count, filter);
                ASSERT_NEAR (vector, scalar, 2e-6f) << "offset " << offset << ", count " << count;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P (FourAndTwoTimes, TruePeakKernelTargets, ::testing::Values (48000ul, 96000ul));
