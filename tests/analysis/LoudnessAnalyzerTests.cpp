/*
 * Exercises LoudnessAnalyzer through its public calls: prepare sets the format, addFrames takes
 * interleaved frames, and measure fills a MeterSnapshot. Expected values come from a
 * ReferenceEngine fed the same frames, from levels computed here out of the samples, or from tones
 * whose reading is known. A measure either commits, which closes the peak and RMS interval and
 * samples the maxima, or is provisional and leaves both open. Further tests cover refused formats
 * and frames, the state after prepare and release, and the engine mutex.
 */
#include "LoudnessTestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <thread>

using namespace loudness_test;

namespace
{
    constexpr float negInf = MeterSnapshot::negativeInfinity;

    // Returns the record by value, so a test can hold several readings side by side. With commit
    // false the analyzer's interval and maxima stay open for a later commit.
    MeterSnapshot measureOnce (LoudnessAnalyzer& analyzer, bool commit)
    {
        // Starts from readings that no measurement gives, so that every field must be written.
        MeterSnapshot record { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, { 1.0f, 1.0f }, { 1.0f, 1.0f }, -1.0, true };
        analyzer.measure (record, commit);
        return record;
    }

    // Takes the frames from first up to but not including end. Positions count frames while the
    // buffer counts samples: in stereo, frames 19440 to 19600 start at sample 38880 and make a
    // call with 160 frames.
    bool feed (LoudnessAnalyzer& analyzer, const std::vector<float>& frames, int channels,
               std::int64_t first, std::int64_t end)
    {
        return analyzer.addFrames (frames.data() + first * channels, (int) (end - first));
    }

    void expectLoudnessCleared (const MeterSnapshot& r)
    {
        EXPECT_EQ (r.momentaryLufs, negInf);
        EXPECT_EQ (r.shortTermLufs, negInf);
        EXPECT_EQ (r.integratedLufs, negInf);
        EXPECT_EQ (r.loudnessRangeLu, 0.0f);
        EXPECT_EQ (r.truePeakMaxDbtp, negInf);
        EXPECT_EQ (r.maxMomentaryLufs, negInf);
        EXPECT_EQ (r.maxShortTermLufs, negInf);
    }

    void expectLevelsCleared (const MeterSnapshot& r, int channel)
    {
        EXPECT_EQ (r.samplePeakDbfs[channel], negInf);
        EXPECT_EQ (r.rmsDbfs[channel], negInf);
    }

    // Describes an analyzer without a format. One that was just prepared also has cleared readings
    // but reports valid, so its test calls the two helpers above directly.
    void expectClearedRecord (const MeterSnapshot& r)
    {
        expectLoudnessCleared (r);
        expectLevelsCleared (r, 0);
        expectLevelsCleared (r, 1);
        EXPECT_EQ (r.measuredSeconds, 0.0);
        EXPECT_FALSE (r.valid);
    }

    void expectNoNaN (const MeterSnapshot& r)
    {
        for (float v : { r.momentaryLufs, r.shortTermLufs, r.integratedLufs, r.loudnessRangeLu, r.truePeakMaxDbtp,
                         r.maxMomentaryLufs, r.maxShortTermLufs, r.samplePeakDbfs[0], r.samplePeakDbfs[1],
                         r.rmsDbfs[0], r.rmsDbfs[1] })
            EXPECT_FALSE (std::isnan (v));
    }

    /** A reading agrees with the engine's value to well under a frame's worth of change. */
    void expectReading (float actual, double expected)
    {
        // The difference of two equal infinities is NaN, which lies within no tolerance, so
        // infinite values are compared for equality.
        if (std::isinf (expected))
            EXPECT_EQ (actual, (float) expected);
        else
            EXPECT_NEAR (actual, expected, 1e-5);
    }

    struct Levels
    {
        float peakDbfs;
        float rmsDbfs;
    };

    // Gives the peak and RMS of channel 0 straight from the samples. The range must hold at least
    // one frame, or the mean divides zero by zero. A constant 0.5 would give about -6.02 dBFS for
    // both.
    Levels levelsOfFirstChannel (const std::vector<float>& frames, int channels, std::int64_t first, std::int64_t end)
    {
        double peak = 0.0;
        double sumSquares = 0.0;

        for (auto frame = first; frame < end; ++frame)
        {
            const double x = frames[(size_t) (frame * channels)];
            peak = std::max (peak, std::abs (x));
            sumSquares += x * x;
        }

        return { (float) (20.0 * std::log10 (peak)),
                 (float) (20.0 * std::log10 (std::sqrt (sumSquares / (double) (end - first)))) };
    }
}

//==============================================================================
// The readings follow a plain engine fed the same audio, and the maxima are
// sampled exactly on the 10 ms boundaries: the momentary one on every boundary
// from 0.4 s, the short-term one on every tenth from 3 s. Between boundaries a
// provisional reading repeats the momentary and short-term loudness of the last
// boundary; at rates where 10 ms is no whole number of frames the short-term
// one is only read on every tenth boundary. The integrated loudness always
// covers every frame fed. The signal rises steadily, so a
// reading or maximum taken one frame early or late, or a maximum not sampled on
// every boundary, differs from the reference.
struct BoundaryCase
{
    double rate;
    // Hand-computed start of the boundary list, which pins the rounding. At 11025 Hz 10 ms is
    // 110.25 frames, so 110.25, 220.5 and 330.75 become 110, 221 and 331.
    std::vector<std::int64_t> firstBoundaries;
    // Frames in 0.4 s, such as 0.4 * 48000 = 19200; the next field is the same for 3 s.
    std::int64_t firstMomentaryFrame;
    std::int64_t firstShortTermFrame;
    int boundariesPerShortTermReading;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of its type.
void PrintTo (const BoundaryCase& c, std::ostream* os) { *os << c.rate << " Hz"; }

class LoudnessAnalyzerBoundaries : public ::testing::TestWithParam<BoundaryCase> {};

// Feeds the analyzer whole blocks but stops the reference at each boundary inside them, so the
// analyzer has to split blocks itself. At 48 kHz the block ending at frame 20480 holds the
// boundaries 19680 and 20160, and the momentary maximum must be sampled there, not at the block's
// end.
TEST_P (LoudnessAnalyzerBoundaries, ReadingsAndMaximaFollowTheEngineOnBoundaries)
{
    const auto& param = GetParam();
    const int channels = 2;
    const auto signal = makeRisingSine (param.rate, channels, 3.3);
    const auto total = frameCount (signal, channels);

    std::vector<std::int64_t> boundaries;
    // Each boundary is rounded from its own index, so errors do not add up. At 11025 Hz the fourth
    // is 441, where four steps of a rounded 110 would give 440.
    for (std::int64_t j = 1; std::llround ((double) j * param.rate / 100.0) <= total; ++j)
        boundaries.push_back (std::llround ((double) j * param.rate / 100.0));

    ASSERT_TRUE (std::equal (param.firstBoundaries.begin(), param.firstBoundaries.end(), boundaries.begin()));

    // Blocks of 1024 frames, and single frames around the thresholds.
    std::vector<std::int64_t> feedEnds;
    for (std::int64_t end = 1024; end < total; end += 1024)
        feedEnds.push_back (end);
    for (auto threshold : { param.firstMomentaryFrame, param.firstShortTermFrame })
        for (std::int64_t end = threshold - 2; end <= threshold + 2; ++end)
            feedEnds.push_back (end);
    feedEnds.push_back (total);
    // Each feed runs from the previous end to the next, so the ends must rise; out of order, a
    // frame count would be negative.
    std::sort (feedEnds.begin(), feedEnds.end());

    LoudnessAnalyzer analyzer;
    ASSERT_TRUE (analyzer.prepare (param.rate, channels));
    ReferenceEngine reference (param.rate, channels);
    double momentaryMax = negInf;
    double shortTermMax = negInf;
    double momentaryAtBoundary = negInf;
    double shortTermAtBoundary = negInf;
    size_t boundary = 0;
    std::int64_t fed = 0;

    for (auto end : feedEnds)
    {
        bool onBoundary = false;

        // The reference has to be read at each boundary before it gets the rest of the block,
        // since its readings cover the frames fed so far.
        for (; boundary < boundaries.size() && boundaries[boundary] <= end; ++boundary)
        {
            reference.feedUpTo (signal, boundaries[boundary]);
            onBoundary = boundaries[boundary] == end;

            if (boundaries[boundary] >= param.firstMomentaryFrame)
            {
                momentaryAtBoundary = reference.momentary();
                momentaryMax = std::max (momentaryMax, momentaryAtBoundary);
            }

            if (boundaries[boundary] >= param.firstShortTermFrame)
            {
                if ((boundary + 1) % (size_t) param.boundariesPerShortTermReading == 0)
                    shortTermAtBoundary = reference.shortTerm();

                if ((boundary + 1) % 10 == 0)
                    shortTermMax = std::max (shortTermMax, reference.shortTerm());
            }
        }

        reference.feedUpTo (signal, end);
        ASSERT_TRUE (feed (analyzer, signal, channels, fed, end));
        fed = end;

        // A committing measure would sample the maxima at the block's end as well and so bring in
        // values from between boundaries.
        const auto provisional = measureOnce (analyzer, false);
        SCOPED_TRACE (testing::Message() << "after " << fed << " frames");
        expectReading (provisional.maxMomentaryLufs, momentaryMax);
        expectReading (provisional.maxShortTermLufs, shortTermMax);
        expectReading (provisional.momentaryLufs, onBoundary && fed >= param.firstMomentaryFrame ? reference.momentary()
                                                                                                   : momentaryAtBoundary);
        // A block that ends on a boundary expects the current short-term loudness, even where that
        // boundary is no tenth one and shortTermAtBoundary still holds an older value.
        expectReading (provisional.shortTermLufs, onBoundary && fed >= param.firstShortTermFrame ? reference.shortTerm()
                                                                                                  : shortTermAtBoundary);
        expectReading (provisional.integratedLufs, reference.integrated());

        // The EXPECT macros in expectReading do not leave this loop, so the test ends here at the
        // first block that differs.
        if (::testing::Test::HasFailure())
            return;
    }

    // Guards against an empty pass: if both sides stayed at negative infinity, each short-term
    // comparison would succeed.
    EXPECT_GT (shortTermMax, negInf);
}

// Only the last rate has boundaries between whole frames. The lambda builds names such as
// At48000Hz, which must be unique within the suite.
INSTANTIATE_TEST_SUITE_P (Rates, LoudnessAnalyzerBoundaries, ::testing::Values (
    BoundaryCase { 48000.0, { 480, 960, 1440, 1920 }, 19200, 144000, 1 },
    BoundaryCase { 44100.0, { 441, 882, 1323, 1764 }, 17640, 132300, 1 },
    BoundaryCase { 11025.0, { 110, 221, 331, 441, 551 }, 4410, 33075, 10 }),
    [] (const auto& testInfo) { return "At" + std::to_string ((int) testInfo.param.rate) + "Hz"; });

//==============================================================================
TEST (LoudnessAnalyzer, ProvisionalMeasureLeavesIntervalAndMaximaToTheNextCommit)
{
    const double rate = 48000.0;
    const int channels = 2;
    const auto signal = makeRisingSine (rate, channels, 0.5);
    LoudnessAnalyzer analyzer;
    ASSERT_TRUE (analyzer.prepare (rate, channels));

    // 0.405 s: the momentary maximum was last sampled at 0.4 s, the reading is newer.
    ASSERT_TRUE (feed (analyzer, signal, channels, 0, 19440));
    // The commit closes the interval, yet the provisional call after it, with no new frames, still
    // gives the levels of that closed interval rather than cleared ones.
    const auto committed = measureOnce (analyzer, true);
    const auto repeated = measureOnce (analyzer, false);
    // Frame 19440 lies between the boundaries 19200 and 19680, so this equality holds only because
    // the commit samples the maximum itself.
    EXPECT_EQ (committed.maxMomentaryLufs, committed.momentaryLufs);

    for (int c = 0; c < channels; ++c)
    {
        EXPECT_EQ (repeated.samplePeakDbfs[c], committed.samplePeakDbfs[c]);
        EXPECT_EQ (repeated.rmsDbfs[c], committed.rmsDbfs[c]);
    }

    // The next interval: a provisional measure sees only its frames and does not close it.
    ASSERT_TRUE (feed (analyzer, signal, channels, 19440, 19600));
    const auto provisional = measureOnce (analyzer, false);
    ASSERT_TRUE (feed (analyzer, signal, channels, 19600, 19700));
    // Covers the 260 frames from 19440 to 19700. Had the provisional call closed the interval,
    // only the last 100 would be left.
    const auto closing = measureOnce (analyzer, true);

    const auto openLevels = levelsOfFirstChannel (signal, channels, 19440, 19600);
    const auto intervalLevels = levelsOfFirstChannel (signal, channels, 19440, 19700);
    EXPECT_FLOAT_EQ (provisional.samplePeakDbfs[0], openLevels.peakDbfs);
    EXPECT_FLOAT_EQ (provisional.rmsDbfs[0], openLevels.rmsDbfs);
    EXPECT_FLOAT_EQ (closing.samplePeakDbfs[0], intervalLevels.peakDbfs);
    EXPECT_FLOAT_EQ (closing.rmsDbfs[0], intervalLevels.rmsDbfs);

    // Maxima move only at boundaries and commits. Between boundaries the
    // provisional momentary loudness is that of the last boundary (0.4 s),
    // older than the committed one (0.405 s) and so lower on this rising tone.
    EXPECT_LT (provisional.momentaryLufs, committed.momentaryLufs);
    EXPECT_EQ (provisional.maxMomentaryLufs, committed.maxMomentaryLufs);
    EXPECT_EQ (closing.maxMomentaryLufs, closing.momentaryLufs);
    EXPECT_DOUBLE_EQ (closing.measuredSeconds, 19700.0 / rate);
}

// Each round measures a stepped tone long enough to set every reading, so the
// next prepare has everything to discard.
TEST (LoudnessAnalyzer, MeasureRightAfterPrepareIsValidButEmpty)
{
    const double rate = 44100.0;
    const auto tone = makeSteppedSine (rate, 2, 1000.0, { { -30.0, 2.0 }, { -20.0, 2.0 } });
    LoudnessAnalyzer analyzer;
    expectClearedRecord (measureOnce (analyzer, false));

    for (bool commit : { false, true, false })
    {
        ASSERT_TRUE (analyzer.prepare (rate, 2));
        const auto record = measureOnce (analyzer, commit);
        EXPECT_TRUE (record.valid);
        EXPECT_EQ (record.measuredSeconds, 0.0);
        expectLoudnessCleared (record);
        expectLevelsCleared (record, 0);
        expectLevelsCleared (record, 1);

        ASSERT_TRUE (feed (analyzer, tone, 2, 0, frameCount (tone, 2)));
        const auto measured = measureOnce (analyzer, true);
        ASSERT_GT (measured.loudnessRangeLu, 0.0f);
        ASSERT_GT (measured.maxShortTermLufs, negInf);
    }
}

TEST (LoudnessAnalyzer, MonoIsOneFrontChannelWithoutSecondChannelLevels)
{
    const double rate = 48000.0;
    const auto signal = makeSteppedSine (rate, 1, 1000.0, { { -23.0, 1.0 } });
    LoudnessAnalyzer analyzer;
    ASSERT_TRUE (analyzer.prepare (rate, 1));

    // Each step of 4800 frames holds 100 whole cycles of the 1 kHz tone, so its RMS lies 10 log10
    // 2, about 3.01 dB, below the peak.
    for (std::int64_t step = 0; step < 10; ++step)
    {
        ASSERT_TRUE (feed (analyzer, signal, 1, step * 4800, step * 4800 + 4800));

        for (bool commit : { false, true })
        {
            const auto record = measureOnce (analyzer, commit);
            EXPECT_NEAR (record.samplePeakDbfs[0], -23.0, 0.01);
            EXPECT_NEAR (record.rmsDbfs[0], -23.0 - 10.0 * std::log10 (2.0), 0.01);
            expectLevelsCleared (record, 1);
        }
    }

    // A single front channel: 3 dB below the same sine on both channels.
    EXPECT_NEAR (measureOnce (analyzer, false).momentaryLufs, -26.0, 0.1);
}

// A square wave's RMS equals its peak, so both read 0 dBFS. This fixes the RMS scale: a full-scale
// sine reads about -3.01, with no offset added.
TEST (LoudnessAnalyzer, FullScaleSquareWaveReadsZeroDbfs)
{
    std::vector<float> square;
    for (int frame = 0; frame < 4800; ++frame)
        for (int c = 0; c < 2; ++c)
            square.push_back ((frame / 24) % 2 == 0 ? 1.0f : -1.0f);

    LoudnessAnalyzer analyzer;
    ASSERT_TRUE (analyzer.prepare (48000.0, 2));
    ASSERT_TRUE (analyzer.addFrames (square.data(), 4800));
    const auto record = measureOnce (analyzer, true);

    for (int c = 0; c < 2; ++c)
    {
        EXPECT_FLOAT_EQ (record.samplePeakDbfs[c], 0.0f);
        EXPECT_FLOAT_EQ (record.rmsDbfs[c], 0.0f);
    }
}

TEST (LoudnessAnalyzer, SilenceAndNonFiniteInputNeverGiveNaN)
{
    const double rate = 48000.0;
    std::vector<float> silence (2 * 48000 * 5, 0.0f);
    LoudnessAnalyzer analyzer;
    ASSERT_TRUE (analyzer.prepare (rate, 2));

    for (int second = 0; second < 5; ++second)
        ASSERT_TRUE (analyzer.addFrames (silence.data() + second * 96000, 48000));

    const auto quiet = measureOnce (analyzer, true);
    expectLoudnessCleared (quiet);
    expectLevelsCleared (quiet, 0);
    expectLevelsCleared (quiet, 1);
    EXPECT_DOUBLE_EQ (quiet.measuredSeconds, 5.0);

    std::vector<float> broken (2 * 4800, 0.25f);
    // In interleaved stereo, samples 10 and 11 are the two channels of frame 5 and sample 12 is
    // the first channel of frame 6, so both channels get non-finite input.
    broken[10] = std::numeric_limits<float>::quiet_NaN();
    broken[11] = std::numeric_limits<float>::infinity();
    broken[12] = -std::numeric_limits<float>::infinity();

    // Forty steps of 100 ms make 4 s, longer than the 3 s short-term window, with commits and
    // provisional measures alternating.
    for (int step = 0; step < 40; ++step)
    {
        ASSERT_TRUE (analyzer.addFrames (broken.data(), 4800));
        expectNoNaN (measureOnce (analyzer, step % 2 == 0));
    }
}

//==============================================================================
struct InvalidFormat
{
    double rate;
    int channels;
};

void PrintTo (const InvalidFormat& f, std::ostream* os) { *os << f.rate << " Hz, " << f.channels << " channels"; }

class LoudnessAnalyzerInvalidFormat : public ::testing::TestWithParam<InvalidFormat> {};

TEST_P (LoudnessAnalyzerInvalidFormat, PrepareFailsAndLeavesNoState)
{
    const std::vector<float> frames (2 * 4800, 0.5f);
    LoudnessAnalyzer analyzer;
    ASSERT_TRUE (analyzer.prepare (48000.0, 2));
    ASSERT_TRUE (analyzer.addFrames (frames.data(), 4800));

    EXPECT_FALSE (analyzer.prepare (GetParam().rate, GetParam().channels));
    EXPECT_FALSE (analyzer.addFrames (frames.data(), 1));
    EXPECT_FALSE (analyzer.addFrames (frames.data(), 0));
    expectClearedRecord (measureOnce (analyzer, true));
    expectClearedRecord (measureOnce (analyzer, false));
}

// 7999 and 384001 lie just outside the accepted rates. NaN needs its own case because it compares
// false with both limits and so passes a test written as below or above.
INSTANTIATE_TEST_SUITE_P (Formats, LoudnessAnalyzerInvalidFormat, ::testing::Values (
    InvalidFormat { std::numeric_limits<double>::quiet_NaN(), 2 },
    InvalidFormat { std::numeric_limits<double>::infinity(), 2 },
    InvalidFormat { -std::numeric_limits<double>::infinity(), 1 },
    InvalidFormat { 7999.0, 2 },
    InvalidFormat { 384001.0, 1 },
    InvalidFormat { 0.0, 2 },
    InvalidFormat { 48000.0, 0 },
    InvalidFormat { 48000.0, 3 },
    InvalidFormat { 48000.0, -1 }));

TEST (LoudnessAnalyzer, AcceptsTheLimitsOfTheFormatRange)
{
    LoudnessAnalyzer analyzer;

    for (double rate : { 8000.0, 384000.0 })
        for (int channels : { 1, 2 })
            EXPECT_TRUE (analyzer.prepare (rate, channels)) << rate << " Hz, " << channels << " channels";
}

TEST (LoudnessAnalyzer, RejectsFramesItCannotTake)
{
    const std::vector<float> frames (2 * 16, 0.5f);
    LoudnessAnalyzer analyzer;
    EXPECT_FALSE (analyzer.addFrames (frames.data(), 16));

    ASSERT_TRUE (analyzer.prepare (48000.0, 2));
    EXPECT_FALSE (analyzer.addFrames (frames.data(), -1));
    EXPECT_FALSE (analyzer.addFrames (nullptr, 16));
    // Zero frames are a valid, empty feed. The time read next shows that neither this call nor the
    // refused ones counted any frames.
    EXPECT_TRUE (analyzer.addFrames (frames.data(), 0));
    EXPECT_EQ (measureOnce (analyzer, false).measuredSeconds, 0.0);

    analyzer.release();
    EXPECT_FALSE (analyzer.addFrames (frames.data(), 16));
    expectClearedRecord (measureOnce (analyzer, false));
}

//==============================================================================
// Every operation waits for the process-wide engine lock.
struct LockedOperation
{
    const char* name;
    void (*call) (LoudnessAnalyzer&);
};

void PrintTo (const LockedOperation& o, std::ostream* os) { *os << o.name; }

class LoudnessAnalyzerEngineLock : public ::testing::TestWithParam<LockedOperation> {};

TEST_P (LoudnessAnalyzerEngineLock, OperationWaitsForTheLock)
{
    LoudnessAnalyzer analyzer;
    // Has to come before the lock is taken: prepare waits for the same mutex, and this thread
    // would block itself.
    ASSERT_TRUE (analyzer.prepare (48000.0, 2));
    std::atomic<bool> finished { false };

    std::unique_lock<std::mutex> held (engineMutex);
    std::thread caller ([&] { GetParam().call (analyzer); finished = true; });

    // Leaves time for an operation that ignores the lock to finish. A slow thread start cannot
    // make the test fail.
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    EXPECT_FALSE (finished.load());

    // Unlocking has to precede the join, or the caller would wait for the mutex and this thread
    // for the caller.
    held.unlock();
    caller.join();
    EXPECT_TRUE (finished.load());
}

INSTANTIATE_TEST_SUITE_P (Operations, LoudnessAnalyzerEngineLock, ::testing::Values (
    LockedOperation { "Prepare", [] (LoudnessAnalyzer& a) { a.prepare (44100.0, 1); } },
    LockedOperation { "AddFrames", [] (LoudnessAnalyzer& a) { const float frames[4] {}; a.addFrames (frames, 2); } },
    LockedOperation { "Measure", [] (LoudnessAnalyzer& a) { MeterSnapshot r; a.measure (r, true); } },
    LockedOperation { "Release", [] (LoudnessAnalyzer& a) { a.release(); } }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });
