/*
 * Checks the loudness analyzer against a table of synthesized sine signals whose readings are
 * known in advance. Each case describes a tone as level steps; the test turns it into interleaved
 * samples, runs them through a fresh analyzer and compares the results with the expectations
 * listed in the case. The feeding loop keeps the last record and the extremes of the stepwise
 * readings, and both are then reduced to a lowest/highest pair, so the same two comparisons serve
 * single and stepwise readings. Cases share no analyzer, so they can run in any order.
 */
#include "LoudnessTestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <sstream>

using namespace loudness_test;

// The EBU Tech 3341 (loudness, true peak) and Tech 3342 (loudness range) test
// signals for mono and stereo, synthesized, fed the way the analysis thread
// feeds them: 100 ms at a time, each step closed by a committing measurement.

namespace
{
    // A new enumerator needs a branch in both nameOf and rangeOf; without one in rangeOf its
    // expectation fails on NaN.
    enum class Reading
    {
        momentary,        // at the end of the signal
        shortTerm,        // at the end of the signal
        integrated,
        loudnessRange,
        truePeak,
        maxMomentary,
        maxShortTerm,
        everyMomentary,   // every step from 0.4 s on
        everyShortTerm    // every step from 3 s on
    };

    const char* nameOf (Reading reading)
    {
        switch (reading)
        {
            case Reading::momentary:      return "M";
            case Reading::shortTerm:      return "S";
            case Reading::integrated:     return "I";
            case Reading::loudnessRange:  return "LRA";
            case Reading::truePeak:       return "TP";
            case Reading::maxMomentary:   return "M max";
            case Reading::maxShortTerm:   return "S max";
            case Reading::everyMomentary: return "M every step";
            case Reading::everyShortTerm: return "S every step";
        }

        return "";
    }

    struct Expectation
    {
        Reading reading;
        double value;
        // Both tolerances are positive distances: the lower limit is value - below, the upper one
        // value + above.
        double below; // tolerance under the value
        double above; // tolerance over the value
    };

    Expectation within (Reading reading, double value, double tolerance) { return { reading, value, tolerance, tolerance }; }
    // The tolerance is lopsided: for -6.0 dBTP a reading from -6.4 to -5.8 passes.
    Expectation truePeakOf (double dbtp) { return { Reading::truePeak, dbtp, 0.4, 0.2 }; }

    /** Everything measured over one signal: the final record and the spread of
        the readings published at every step. */
    struct Measured
    {
        MeterSnapshot last;
        // Starting from opposite infinities lets the first reading that qualifies set both ends.
        double momentaryLowest = std::numeric_limits<double>::infinity();
        double momentaryHighest = -std::numeric_limits<double>::infinity();
        double shortTermLowest = std::numeric_limits<double>::infinity();
        double shortTermHighest = -std::numeric_limits<double>::infinity();
    };

    // Takes interleaved samples and uses a new analyzer for each call, so no gating history or
    // maximum carries over from another signal.
    Measured measureInSteps (const std::vector<float>& signal, double rate, int channels)
    {
        LoudnessAnalyzer analyzer;
        Measured measured;

        if (! analyzer.prepare (rate, channels))
            return measured;

        const auto total = frameCount (signal, channels);
        std::int64_t fed = 0;

        for (std::int64_t step = 1; fed < total; ++step)
        {
            // The end is worked out from the step number, not by adding a rounded length, so
            // rounding can't build up. At 48000 Hz steps end at 4800, 9600 and so on; at 11025 Hz
            // they would end at 1103, 2205 and 3308. The minimum shortens the last step when the
            // signal ends inside it.
            const auto end = std::min<std::int64_t> (total, std::llround ((double) step * rate / 10.0));
            // The pointer advances by samples, frames times channels, while the count passed is in
            // frames.
            analyzer.addFrames (signal.data() + fed * channels, (int) (end - fed));
            fed = end;
            analyzer.measure (measured.last, true);

            const auto& r = measured.last;

            // Earlier steps are left out because the 400 ms momentary window isn't filled yet, and
            // a partly filled one would pull the lowest value down.
            if (r.measuredSeconds >= 0.4)
            {
                measured.momentaryLowest = std::min (measured.momentaryLowest, (double) r.momentaryLufs);
                measured.momentaryHighest = std::max (measured.momentaryHighest, (double) r.momentaryLufs);
            }

            // The same holds for the short-term window, which takes 3 s to fill.
            if (r.measuredSeconds >= 3.0)
            {
                measured.shortTermLowest = std::min (measured.shortTermLowest, (double) r.shortTermLufs);
                measured.shortTermHighest = std::max (measured.shortTermHighest, (double) r.shortTermLufs);
            }
        }

        return measured;
    }

    /** The lowest and highest value of a reading (the same for a single reading). */
    std::pair<double, double> rangeOf (const Measured& m, Reading reading)
    {
        const auto single = [] (float v) { return std::make_pair ((double) v, (double) v); };

        switch (reading)
        {
            case Reading::momentary:      return single (m.last.momentaryLufs);
            case Reading::shortTerm:      return single (m.last.shortTermLufs);
            case Reading::integrated:     return single (m.last.integratedLufs);
            case Reading::loudnessRange:  return single (m.last.loudnessRangeLu);
            case Reading::truePeak:       return single (m.last.truePeakMaxDbtp);
            case Reading::maxMomentary:   return single (m.last.maxMomentaryLufs);
            case Reading::maxShortTerm:   return single (m.last.maxShortTermLufs);
            case Reading::everyMomentary: return { m.momentaryLowest, m.momentaryHighest };
            case Reading::everyShortTerm: return { m.shortTermLowest, m.shortTermHighest };
        }

        // Reached only for a value outside the enumeration. Comparisons with NaN are false, so
        // both limit checks fail instead of passing unnoticed.
        return { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN() };
    }

    // Repeating a period as long as the measuring window keeps the loudness constant wherever the
    // window starts. In case 9 each 3 s window holds 1.34 s at -20 and 1.66 s at -30: relative to
    // -20 the mean energy is (1.34 + 0.166) / 3 = 0.502, or -3.0 dB, hence -23.
    std::vector<ToneSegment> repeated (std::vector<ToneSegment> period, int times)
    {
        std::vector<ToneSegment> segments;

        for (int i = 0; i < times; ++i)
            segments.insert (segments.end(), period.begin(), period.end());

        return segments;
    }
}

// The table fills this by position, so the order of the fields matters. Segments pair a level in
// dB with a length in seconds.
struct ConformanceCase
{
    // Also becomes the test's name suffix, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    int channels;
    double frequency;
    double phaseDegrees;
    std::vector<ToneSegment> segments;
    std::vector<Expectation> expectations;
    std::vector<double> channelGainsDb {};   // per channel, in the layout's order; empty: all 0 dB
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type; failure messages then show the name.
void PrintTo (const ConformanceCase& c, std::ostream* os) { *os << c.name; }

class EbuConformance : public ::testing::TestWithParam<ConformanceCase> {};

TEST_P (EbuConformance, ReadingsWithinTolerance)
{
    const auto& param = GetParam();
    // At 48 kHz a 12 kHz tone has exactly four samples per cycle. With a phase of 45 degrees each
    // sample lies at 0.707 of the peak, 3 dB under it, so only interpolation between samples finds
    // the true peak.
    const double rate = 48000.0;
    const auto signal = makeSteppedSine (rate, param.channels, param.frequency, param.segments,
                                         param.phaseDegrees * pi / 180.0, param.channelGainsDb);
    const auto measured = measureInSteps (signal, rate, param.channels);
    // An assertion, so the test stops here rather than comparing readings of an invalid record.
    ASSERT_TRUE (measured.last.valid);

    for (const auto& expectation : param.expectations)
    {
        const auto [lowest, highest] = rangeOf (measured, expectation.reading);
        std::ostringstream text;
        text << lowest;
        if (highest != lowest)
            text << " .. " << highest;

        // Puts the measured value in the test report even when the case passes.
        RecordProperty (nameOf (expectation.reading), text.str());
        SCOPED_TRACE (nameOf (expectation.reading));
        // Checking the lowest value against the lower limit and the highest against the upper one
        // covers each step in between.
        EXPECT_GE (lowest, expectation.value - expectation.below);
        EXPECT_LE (highest, expectation.value + expectation.above);
    }
}

// Cases 3 and 4 depend on the relative gate. In case 3 the ungated mean is about -24.2, so the
// gate near -34.2 drops the -36 sections and leaves -23. Case 5 keeps its quieter parts: 40 s at
// -26 and 20.1 s at -20 average to -23. In the multichannel cases the segment is at 0 dB, so the
// channel gains alone set the levels; the full-scale LFE stays out of the loudness but does set
// the expected true peak of 0 dBTP.
INSTANTIATE_TEST_SUITE_P (Tech3341And3342, EbuConformance, ::testing::Values (
    ConformanceCase { "Tech3341Case1", 2, 1000.0, 0.0, { { -23.0, 20.0 } },
                      { within (Reading::momentary, -23.0, 0.1), within (Reading::shortTerm, -23.0, 0.1),
                        within (Reading::integrated, -23.0, 0.1) } },
    ConformanceCase { "Tech3341Case2", 2, 1000.0, 0.0, { { -33.0, 20.0 } },
                      { within (Reading::momentary, -33.0, 0.1), within (Reading::shortTerm, -33.0, 0.1),
                        within (Reading::integrated, -33.0, 0.1) } },
    ConformanceCase { "Tech3341Case3", 2, 1000.0, 0.0, { { -36.0, 10.0 }, { -23.0, 60.0 }, { -36.0, 10.0 } },
                      { within (Reading::integrated, -23.0, 0.1) } },
    ConformanceCase { "Tech3341Case4", 2, 1000.0, 0.0,
                      { { -72.0, 10.0 }, { -36.0, 10.0 }, { -23.0, 60.0 }, { -36.0, 10.0 }, { -72.0, 10.0 } },
                      { within (Reading::integrated, -23.0, 0.1) } },
    ConformanceCase { "Tech3341Case5", 2, 1000.0, 0.0, { { -26.0, 20.0 }, { -20.0, 20.1 }, { -26.0, 20.0 } },
                      { within (Reading::integrated, -23.0, 0.1) } },
    // Multichannel: L, R at -28 dBFS, C at -24, Ls, Rs at -30; as 5.0 (L R C Ls Rs), and
    // as 5.1 (L R C LFE Ls Rs) with an LFE at full scale that must not count.
    ConformanceCase { "Tech3341Case6As5point0", 5, 1000.0, 0.0, { { 0.0, 20.0 } },
                      { within (Reading::momentary, -23.0, 0.1), within (Reading::shortTerm, -23.0, 0.1),
                        within (Reading::integrated, -23.0, 0.1) },
                      { -28.0, -28.0, -24.0, -30.0, -30.0 } },
    ConformanceCase { "Tech3341Case6As5point1WithLoudLfe", 6, 1000.0, 0.0, { { 0.0, 20.0 } },
                      { within (Reading::momentary, -23.0, 0.1), within (Reading::shortTerm, -23.0, 0.1),
                        within (Reading::integrated, -23.0, 0.1), truePeakOf (0.0) },
                      { -28.0, -28.0, -24.0, 0.0, -30.0, -30.0 } },
    ConformanceCase { "Tech3341Case9", 2, 1000.0, 0.0, repeated ({ { -20.0, 1.34 }, { -30.0, 1.66 } }, 5),
                      { within (Reading::everyShortTerm, -23.0, 0.1), within (Reading::maxShortTerm, -23.0, 0.1) } },
    ConformanceCase { "Tech3341Case12", 2, 1000.0, 0.0, repeated ({ { -20.0, 0.18 }, { -30.0, 0.22 } }, 25),
                      { within (Reading::everyMomentary, -23.0, 0.1), within (Reading::maxMomentary, -23.0, 0.1) } },
    ConformanceCase { "Tech3341Case15", 2, 12000.0, 0.0, { { -6.0, 1.0 } }, { truePeakOf (-6.0) } },
    ConformanceCase { "Tech3341Case16", 2, 12000.0, 45.0, { { -6.0, 1.0 } }, { truePeakOf (-6.0) } },
    ConformanceCase { "Tech3341Case17", 2, 12000.0, 60.0, { { -6.0, 1.0 } }, { truePeakOf (-6.0) } },
    ConformanceCase { "Tech3341Case18", 2, 12000.0, 67.5, { { -6.0, 1.0 } }, { truePeakOf (-6.0) } },
    ConformanceCase { "Tech3341Case19", 2, 12000.0, 45.0, { { 3.0, 1.0 } }, { truePeakOf (3.0) } },
    ConformanceCase { "Tech3341Case15Mono", 1, 12000.0, 0.0, { { -6.0, 1.0 } }, { truePeakOf (-6.0) } },
    ConformanceCase { "Tech3341Case16Mono", 1, 12000.0, 45.0, { { -6.0, 1.0 } }, { truePeakOf (-6.0) } },
    ConformanceCase { "Tech3341Case17Mono", 1, 12000.0, 60.0, { { -6.0, 1.0 } }, { truePeakOf (-6.0) } },
    ConformanceCase { "Tech3341Case18Mono", 1, 12000.0, 67.5, { { -6.0, 1.0 } }, { truePeakOf (-6.0) } },
    ConformanceCase { "Tech3341Case19Mono", 1, 12000.0, 45.0, { { 3.0, 1.0 } }, { truePeakOf (3.0) } },
    ConformanceCase { "Tech3342Case1", 2, 1000.0, 0.0, { { -20.0, 20.0 }, { -30.0, 20.0 } },
                      { within (Reading::loudnessRange, 10.0, 1.0) } },
    ConformanceCase { "Tech3342Case2", 2, 1000.0, 0.0, { { -20.0, 20.0 }, { -15.0, 20.0 } },
                      { within (Reading::loudnessRange, 5.0, 1.0) } },
    ConformanceCase { "Tech3342Case3", 2, 1000.0, 0.0, { { -40.0, 20.0 }, { -20.0, 20.0 } },
                      { within (Reading::loudnessRange, 20.0, 1.0) } },
    ConformanceCase { "Tech3342Case4", 2, 1000.0, 0.0,
                      { { -50.0, 20.0 }, { -35.0, 20.0 }, { -20.0, 20.0 }, { -35.0, 20.0 }, { -50.0, 20.0 } },
                      { within (Reading::loudnessRange, 15.0, 1.0) } }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });
