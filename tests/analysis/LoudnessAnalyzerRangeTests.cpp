#include "LoudnessTestSignals.h"
#include "measuring/OfflineMeasurement.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace loudness_test;

namespace
{
    double energyOf (double lufs) { return std::pow (10.0, (lufs + 0.691) / 10.0); }

    struct PlainBounds
    {
        double lowLufs = -INFINITY;
        double highLufs = -INFINITY;
    };

    /** The ends of the loudness range of a set of short-term loudness values,
        worked out plainly: each value rounded to the hundredth of a LU,
        values above +29.99 LUFS taken as +29.99, the -70 LUFS and relative
        gates applied to those, then the 10th and 95th percentile read from
        the sorted list. */
    PlainBounds plainRangeBounds (const std::vector<double>& shortTermLufs)
    {
        std::vector<double> centres;

        for (double lufs : shortTermLufs)
            if (lufs >= -70.0)
                centres.push_back (-70.0 + std::min (std::round ((lufs + 70.0) * 100.0), 9999.0) / 100.0);

        if (centres.empty())
            return {};

        double meanEnergy = 0.0;
        for (double lufs : centres)
            meanEnergy += energyOf (lufs) / (double) centres.size();

        const double gateLufs = 10.0 * std::log10 (meanEnergy * 0.01) - 0.691;
        std::vector<double> gated;
        std::copy_if (centres.begin(), centres.end(), std::back_inserter (gated),
                      [gateLufs] (double lufs) { return lufs >= gateLufs; });

        if (gated.empty())
            return {};

        std::sort (gated.begin(), gated.end());
        const auto last = (double) (gated.size() - 1);
        return { gated[(size_t) (last * 0.1 + 0.5)], gated[(size_t) (last * 0.95 + 0.5)] };
    }

    double plainLoudnessRange (const std::vector<double>& shortTermLufs)
    {
        const auto bounds = plainRangeBounds (shortTermLufs);
        return std::isfinite (bounds.lowLufs) ? bounds.highLufs - bounds.lowLufs : 0.0;
    }

    /** Levels stepping every 0.7 to 2.1 s, so that the short-term loudness
        spreads over a wide and uneven range. */
    std::vector<float> steppedProgramme (double rate, int channels)
    {
        return makeSteppedSine (rate, channels, 1000.0, {
            { -30.0, 4.0 }, { -18.0, 1.5 }, { -40.0, 2.1 }, { -22.0, 0.7 }, { -35.0, 1.6 },
            { -15.0, 1.2 }, { -28.0, 2.0 }, { -45.0, 0.9 }, { -20.0, 1.3 }, { -33.0, 1.8 } });
    }

    /** The programme as a 32-bit float WAV file held in memory. */
    std::unique_ptr<juce::AudioFormatReader> wavReaderFor (const std::vector<float>& interleaved, int channels, double rate)
    {
        const auto frames = (int) frameCount (interleaved, channels);
        juce::AudioBuffer<float> audio (channels, frames);
        for (int f = 0; f < frames; ++f)
            for (int c = 0; c < channels; ++c)
                audio.setSample (c, f, interleaved[(size_t) (f * channels + c)]);

        juce::MemoryBlock bytes;
        juce::WavAudioFormat wav;
        {
            std::unique_ptr<juce::AudioFormatWriter> writer (
                wav.createWriterFor (new juce::MemoryOutputStream (bytes, false), rate, (unsigned int) channels, 32, {}, 0));
            writer->writeFromAudioSampleBuffer (audio, 0, frames);
        }
        return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (new juce::MemoryInputStream (bytes, true), true));
    }

    /** Short-term loudness of the signal read from a separate engine every hop
        frames from 3 s on. */
    std::vector<double> shortTermEvery (const std::vector<float>& signal, int channels, double rate, std::int64_t hop)
    {
        ReferenceEngine reference (rate, channels);
        std::vector<double> values;

        for (auto frame = std::llround (3.0 * rate); frame <= frameCount (signal, channels); frame += hop)
        {
            reference.feedUpTo (signal, frame);
            values.push_back (reference.shortTerm());
        }

        return values;
    }
}

//==============================================================================
struct HistogramCase
{
    const char* name;
    std::vector<std::pair<double, int>> lufsAndCount;
    double expectedRange;
};

void PrintTo (const HistogramCase& c, std::ostream* os) { *os << c.name; }

class LoudnessRangeHistogramCases : public ::testing::TestWithParam<HistogramCase> {};

TEST_P (LoudnessRangeHistogramCases, GatesAndPercentiles)
{
    LoudnessRangeHistogram histogram;
    histogram.addShortTermEnergy (1.0); // cleared below
    histogram.clear();

    for (const auto& [lufs, count] : GetParam().lufsAndCount)
        for (int i = 0; i < count; ++i)
            histogram.addShortTermEnergy (energyOf (lufs));

    EXPECT_NEAR (histogram.loudnessRange(), GetParam().expectedRange, 1e-9);
}

INSTANTIATE_TEST_SUITE_P (Distributions, LoudnessRangeHistogramCases, ::testing::Values (
    HistogramCase { "Empty", {}, 0.0 },
    HistogramCase { "AllBelowAbsoluteGate", { { -70.5, 5 }, { -90.0, 5 } }, 0.0 },
    HistogramCase { "OneValue", { { -23.0, 1 } }, 0.0 },
    // 20 values: the 10th percentile is the 3rd, the 95th the 19th.
    HistogramCase { "TwoLevels", { { -29.97, 10 }, { -19.97, 10 } }, 10.0 },
    // The mean of -25 and -49 lies about -27.9 LUFS: the gate at -47.9 keeps -47 and drops -49.
    HistogramCase { "RelativeGateKeeps", { { -24.97, 10 }, { -46.97, 10 } }, 22.0 },
    HistogramCase { "RelativeGateDrops", { { -24.97, 10 }, { -48.97, 10 } }, 0.0 },
    // 21 values half a LU apart: the 3rd and the 20th, 17 steps apart.
    HistogramCase { "SpreadPercentiles", { { -39.98, 1 }, { -39.48, 1 }, { -38.98, 1 }, { -38.48, 1 }, { -37.98, 1 },
                                           { -37.48, 1 }, { -36.98, 1 }, { -36.48, 1 }, { -35.98, 1 }, { -35.48, 1 },
                                           { -34.98, 1 }, { -34.48, 1 }, { -33.98, 1 }, { -33.48, 1 }, { -32.98, 1 },
                                           { -32.48, 1 }, { -31.98, 1 }, { -31.48, 1 }, { -30.98, 1 }, { -30.48, 1 },
                                           { -29.98, 1 } }, 8.5 },
    // Louder than +30 LUFS counts in the last bin, +29.99.
    HistogramCase { "LouderThanTheLastBin", { { 25.02, 10 }, { 40.0, 10 } }, 4.97 },
    // A steady level reads its own value at both ends, to the hundredth.
    HistogramCase { "SteadyToTheHundredth", { { -23.0, 300 }, { -23.004, 300 }, { -22.996, 300 } }, 0.0 },
    // Values a hundredth apart stay apart: the 3rd and the 20th of 21.
    HistogramCase { "HundredthsApart", { { -30.10, 2 }, { -30.09, 1 }, { -30.08, 16 }, { -30.07, 1 }, { -30.00, 1 } }, 0.02 }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

//==============================================================================
// Levels stepping every 0.7 to 2.1 s: the short-term loudness read every 100 ms
// spreads differently from the one read every second, which the engine's own
// range uses.
TEST (LoudnessAnalyzerRange, TakesTheShortTermLoudnessEvery100Milliseconds)
{
    const double rate = 48000.0;
    const int channels = 2;
    const auto signal = steppedProgramme (rate, channels);

    const double everyStep = plainLoudnessRange (shortTermEvery (signal, channels, rate, 4800));
    const double everySecond = plainLoudnessRange (shortTermEvery (signal, channels, rate, 48000));
    ASSERT_GT (std::abs (everyStep - everySecond), 1.0);

    LoudnessAnalyzer analyzer;
    ASSERT_TRUE (analyzer.prepare (rate, channels));

    for (std::int64_t first = 0; first < frameCount (signal, channels); first += 1024)
    {
        const auto count = std::min<std::int64_t> (1024, frameCount (signal, channels) - first);
        ASSERT_TRUE (analyzer.addFrames (signal.data() + first * channels, (int) count));
    }

    MeterSnapshot record;
    analyzer.measure (record, true);
    EXPECT_NEAR (record.loudnessRangeLu, everyStep, 1e-4);

    const auto expected = plainRangeBounds (shortTermEvery (signal, channels, rate, 4800));
    const auto bounds = analyzer.getRangeBounds();
    EXPECT_NEAR (bounds.lowLufs, expected.lowLufs, 1e-4);
    EXPECT_NEAR (bounds.highLufs, expected.highLufs, 1e-4);
    EXPECT_NEAR (bounds.highLufs - bounds.lowLufs, record.loudnessRangeLu, 1e-4);
}

TEST (LoudnessAnalyzerRange, EndsAreNegativeInfinityWithoutARange)
{
    LoudnessAnalyzer analyzer;
    ASSERT_TRUE (analyzer.prepare (48000.0, 1));
    const std::vector<float> silence (48000 * 4, 0.0f);
    ASSERT_TRUE (analyzer.addFrames (silence.data(), (int) silence.size()));

    const auto bounds = analyzer.getRangeBounds();
    EXPECT_EQ (bounds.lowLufs, MeterSnapshot::negativeInfinity);
    EXPECT_EQ (bounds.highLufs, MeterSnapshot::negativeInfinity);
}

// The processor publishes the ends of its final measurement beside the
// snapshot, which is where an offline render (zevo-measure) reads them.
TEST (LoudnessAnalyzerRange, OfflineRenderReportsTheEndsOfTheFinalMeasurement)
{
    const double rate = 44100.0;
    const int channels = 1;
    const auto signal = steppedProgramme (rate, channels);
    const auto expected = plainRangeBounds (shortTermEvery (signal, channels, rate, 4410));
    ASSERT_GT (expected.highLufs - expected.lowLufs, 5.0);

    auto reader = wavReaderFor (signal, channels, rate);
    ASSERT_NE (reader, nullptr);
    const auto result = OfflineMeasurement (1000).measureReader ("stepped", *reader);

    ASSERT_EQ (result.outcome, MeasurementResult::Outcome::measured);
    EXPECT_NEAR (result.rangeBounds.lowLufs, expected.lowLufs, 1e-4);
    EXPECT_NEAR (result.rangeBounds.highLufs, expected.highLufs, 1e-4);
    EXPECT_NEAR (result.rangeBounds.highLufs - result.rangeBounds.lowLufs, result.snapshot.loudnessRangeLu, 1e-4);
}
