/*
 * Checks the verdicts of DeliveryTarget::judge with a table in which each row becomes one test. A
 * row gives the target, tolerance and readings, together with the compliance, deviation, peak flag
 * and reason expected of them, while the ceiling stays at -1 dBTP. A passing row expects an empty
 * reason, and a row failing on both counts expects loudness first, then peak.
 */
#include "profiles/DeliveryTarget.h"

#include <gtest/gtest.h>

namespace
{
    // Stands for a reading that was never obtained. The same value is expected back as the
    // deviation, and the verdict must then be a failure.
    constexpr float none = MeterSnapshot::negativeInfinity;

    struct VerdictCase
    {
        // Becomes part of the test's name, so GoogleTest needs it unique among the rows and free
        // of spaces and punctuation.
        const char* name;
        float targetLufs;
        float toleranceLu;
        float integratedLufs;
        float truePeakDbtp;
        bool compliant;
        float deviationLu;
        bool truePeakOver;
        const char* reason;
    };

    // GoogleTest finds this through the argument's namespace, so it has to stay beside
    // VerdictCase.
    void PrintTo (const VerdictCase& c, std::ostream* os) { *os << c.name; }

    class Verdicts : public ::testing::TestWithParam<VerdictCase> {};
}

TEST_P (Verdicts, FollowTheToleranceAndTheCeiling)
{
    const auto& c = GetParam();
    DeliveryTarget delivery;
    delivery.targetLufs = c.targetLufs;
    delivery.toleranceLu = c.toleranceLu;
    delivery.ceilingDbtp = -1.0f;

    MeterSnapshot readings;
    readings.integratedLufs = c.integratedLufs;
    readings.truePeakMaxDbtp = c.truePeakDbtp;

    const auto verdict = delivery.judge (readings);
    EXPECT_EQ (verdict.compliant, c.compliant);
    // Exact equality relies on judge rounding to tenths: in float, -14.6 minus -14 is not quite
    // -0.6f.
    EXPECT_EQ (verdict.deviationLu, c.deviationLu);
    EXPECT_EQ (verdict.truePeakOver, c.truePeakOver);
    EXPECT_EQ (verdict.reason, juce::String (c.reason));
}

INSTANTIATE_TEST_SUITE_P (DeliveryTarget, Verdicts, ::testing::Values (
    VerdictCase { "OnTarget", -14.0f, 1.0f, -14.0f, -3.0f, true, 0.0f, false, "" },
    VerdictCase { "InsideBelow", -14.0f, 1.0f, -14.6f, -3.0f, true, -0.6f, false, "" },
    VerdictCase { "AtToleranceAbove", -14.0f, 1.0f, -13.0f, -3.0f, true, 1.0f, false, "" },
    VerdictCase { "AtToleranceBelow", -16.0f, 0.5f, -16.5f, -3.0f, true, -0.5f, false, "" },
    VerdictCase { "JustOutsideAbove", -14.0f, 1.0f, -12.9f, -3.0f, false, 1.1f, false, "1.1 LU too loud" },
    VerdictCase { "JustOutsideBelow", -23.0f, 1.0f, -24.1f, -3.0f, false, -1.1f, false, "1.1 LU too quiet" },
    // 1.04 LU over is shown as +1.0 LU, and judged as shown.
    VerdictCase { "RoundedAsShown", -16.0f, 1.0f, -14.96f, -3.0f, true, 1.0f, false, "" },
    VerdictCase { "TruePeakAtTheCeiling", -14.0f, 1.0f, -14.0f, -1.0f, true, 0.0f, false, "" },
    VerdictCase { "TruePeakJustOver", -14.0f, 1.0f, -14.0f, -0.9f, false, 0.0f, true, "true peak +0.1 dB over the ceiling" },
    VerdictCase { "NoIntegratedLoudness", -14.0f, 1.0f, none, none, false, none, false,
                  "no integrated loudness: too quiet or too short" },
    VerdictCase { "LoudAndOver", -14.0f, 1.0f, -11.7f, -0.6f, false, 2.3f, true,
                  "2.3 LU too loud; true peak +0.4 dB over the ceiling" }),
    [] (const auto& info) { return std::string (info.param.name); });
