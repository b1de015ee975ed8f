/*
 * Checks the running integrated loudness against a plain calculation that stores each block's
 * energy and gates the whole list again at every reading. Programmes are functions from block
 * number to loudness, so hours of material are covered without synthesizing audio. A separate test
 * covers the empty state, clearing and blocks that must not count.
 */
#include "analysis/IntegratedLoudness.h"
#include "analysis/LoudnessUnits.h"
#include "measuring/BlockGating.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace
{
    constexpr int blocksPerMinute = 600; // one 400 ms block per 100 ms step
    constexpr int blocksPerHour = 60 * blocksPerMinute;

    /** A programme as the loudness of each block in turn. */
    struct ProgrammeCase
    {
        const char* name;
        std::function<double (int block)> blockLufs;
    };

    void PrintTo (const ProgrammeCase& c, std::ostream* os) { *os << c.name; }

    // Holds each level for minutesEach minutes and then starts over. With 7 minutes a level lasts
    // 4200 blocks, so block 4200 is the first at levels[1]. The list must not be empty.
    double minuteSteps (int block, const std::vector<double>& levels, int minutesEach)
    {
        return levels[(size_t) (block / (minutesEach * blocksPerMinute)) % levels.size()];
    }

    // The fixed seed makes a failure repeatable from run to run.
    std::vector<double> randomLevels (int count, double mean, double spread)
    {
        std::mt19937 generator (20261218);
        std::normal_distribution<double> level (mean, spread);
        std::vector<double> levels;

        for (int i = 0; i < count; ++i)
            levels.push_back (level (generator));

        return levels;
    }

    class IntegratedLoudnessOverHours : public ::testing::TestWithParam<ProgrammeCase> {};
}

// Three hours of blocks, read every quarter of an hour against the exact
// gating of every block so far: exact while the last hour is kept, within
// 0.005 LU after that, whatever the programme puts beside the relative gate.
TEST_P (IntegratedLoudnessOverHours, StaysWithinFiveThousandthsOfTheExactGating)
{
    const auto& programme = GetParam();
    IntegratedLoudness integrated;
    std::vector<double> energies;
    double largestDeviation = 0.0;

    for (int block = 0; block < 3 * blocksPerHour; ++block)
    {
        const double energy = energyOfLoudness (programme.blockLufs (block));
        integrated.addBlockEnergy (energy);
        energies.push_back (energy);

        if ((block + 1) % (15 * blocksPerMinute) == 0)
        {
            SCOPED_TRACE (testing::Message() << "after " << (block + 1) / blocksPerMinute << " minutes");
            const double exact = loudnessOfEnergy (BlockGating::gate (energies, BlockGating::integratedGateLu).meanEnergy);
            // The block index is one less than the number of blocks added, so the reading at
            // exactly recentBlockCount blocks still gets the tight limit.
            const double allowed = block < IntegratedLoudness::recentBlockCount ? 1e-9 : 0.005;
            EXPECT_NEAR (integrated.integratedLufs(), exact, allowed);
            largestDeviation = std::max (largestDeviation, std::abs (integrated.integratedLufs() - exact));
        }
    }

    RecordProperty ("largest_deviation_lu", testing::PrintToString (largestDeviation));
}

// Over a full 77-minute cycle LevelStepsBesideTheGate averages about -21.5, putting the gate near
// -31.5, between its -31 and -33 sections. LongRandom draws one level per block of the three
// hours; a longer test loop needs a longer list.
INSTANTIATE_TEST_SUITE_P (Programmes, IntegratedLoudnessOverHours, ::testing::Values (
    ProgrammeCase { "Steady", [] (int) { return -23.0; } },
    ProgrammeCase { "QuietSectionsGatedOut",
                    [] (int block) { return minuteSteps (block, { -20.0, -20.0, -45.0, -80.0, -20.0, -38.0 }, 7); } },
    ProgrammeCase { "LevelStepsBesideTheGate",
                    [] (int block) { return minuteSteps (block, { -18.0, -31.0, -24.0, -28.55, -16.0, -33.0, -27.4 }, 11); } },
    ProgrammeCase { "LongRandom",
                    [levels = randomLevels (3 * blocksPerHour, -24.0, 7.0)] (int block) { return levels[(size_t) block]; } }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (IntegratedLoudness, ClearStartsAnewAndLeavesOutBlocksBelowTheAbsoluteGate)
{
    IntegratedLoudness integrated;
    EXPECT_EQ (integrated.integratedLufs(), -INFINITY);

    // Two hours reach past the blocks kept exactly, so clear() has to empty the older history too.
    // Any of these left over would lift the gate to about -24 and drop the -30 block below.
    for (int block = 0; block < 2 * blocksPerHour; ++block)
        integrated.addBlockEnergy (energyOfLoudness (-14.0));

    integrated.clear();
    integrated.addBlockEnergy (energyOfLoudness (-75.0));
    integrated.addBlockEnergy (std::nan (""));
    EXPECT_EQ (integrated.integratedLufs(), -INFINITY);

    integrated.addBlockEnergy (energyOfLoudness (-30.0));
    EXPECT_NEAR (integrated.integratedLufs(), -30.0, 1e-9);
}
