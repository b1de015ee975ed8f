/*
 * Keeps a binned distribution of short-term energies and derives the loudness range from it.
 * addShortTermEnergy() updates the tree, the count and the energy sum, and then finds the
 * percentiles anew, so the reading methods only return a stored result. That search sets the
 * relative gate from the mean, counts the values below it and looks up two ranks among the
 * remainder.
 */
#include "LoudnessRangeHistogram.h"
#include "LoudnessUnits.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double relativeGateFactor = 0.01; // -20 LU
    constexpr double lowestLufs = -70.0;

    double loudnessOfBin (int bin)
    {
        return lowestLufs + (double) bin / LoudnessRangeHistogram::binsPerLu;
    }

    struct BinEnergies
    {
        std::array<double, LoudnessRangeHistogram::binCount> lowerBound;
        std::array<double, LoudnessRangeHistogram::binCount> standsFor;
    };

    const BinEnergies& binEnergies()
    {
        static const BinEnergies table = []
        {
            BinEnergies t;
            const double halfBin = 0.5 / LoudnessRangeHistogram::binsPerLu;

            for (int i = 0; i < LoudnessRangeHistogram::binCount; ++i)
            {
                // Bounds lie half a bin below the loudness a bin stands for: bin 4700 stands for
                // -23.00 LUFS and starts at -23.005. Bin 0 starts at the gate itself and is
                // therefore half as wide.
                t.lowerBound[(size_t) i] = energyOfLoudness (i == 0 ? lowestLufs : loudnessOfBin (i) - halfBin);
                t.standsFor[(size_t) i] = energyOfLoudness (loudnessOfBin (i));
            }

            return t;
        }();

        return table;
    }

    /** The bin whose range holds an energy at or above the lowest bound. */
    int binOfEnergy (double energy)
    {
        const auto& bounds = binEnergies().lowerBound;
        return (int) (std::upper_bound (bounds.begin(), bounds.end(), energy) - bounds.begin()) - 1;
    }

    int lowestBit (int k)
    {
        // Isolates the lowest set bit, the number of bins a tree element covers: 12 (binary 1100)
        // gives 4.
        return k & -k;
    }
}

void LoudnessRangeHistogram::clear()
{
    tree.fill (0);
    total = 0;
    energySum = 0.0;
    percentiles.reset();
}

void LoudnessRangeHistogram::addShortTermEnergy (double energy)
{
    if (! (energy >= binEnergies().lowerBound[0]))
        return;

    const int bin = binOfEnergy (energy);

    // Adds one to each element whose range includes the bin: bin 4 touches elements 5, 6, 8, 16
    // and on by doubling up to 8192.
    for (int k = bin + 1; k <= binCount; k += lowestBit (k))
        ++tree[(size_t) k];

    ++total;
    // Sums the energy the bin stands for, not the one passed in, so the gate comes from the same
    // rounded values it is compared with.
    energySum += binEnergies().standsFor[(size_t) bin];

    // Read far more often than values arrive (on every reading, against once
    // per 100 ms of audio), so the percentiles are found here.
    percentiles = findGatedPercentiles();
}

double LoudnessRangeHistogram::loudnessRange() const
{
    return percentiles ? percentiles->highLufs - percentiles->lowLufs : 0.0;
}

std::optional<LoudnessRangeHistogram::GatedPercentiles> LoudnessRangeHistogram::getGatedPercentiles() const
{
    return percentiles;
}

std::optional<LoudnessRangeHistogram::GatedPercentiles> LoudnessRangeHistogram::findGatedPercentiles() const
{
    const int firstBin = firstBinAboveRelativeGate();

    if (firstBin < 0)
        return std::nullopt;

    const auto below = countBelow (firstBin);
    const auto gatedCount = total - below;

    if (gatedCount == 0)
        return std::nullopt;

    // Rounds to the nearest rank, counted from 0: 101 gated values give ranks 10 and 95.
    const auto lowRank = (std::uint64_t) ((double) (gatedCount - 1) * 0.1 + 0.5);
    const auto highRank = (std::uint64_t) ((double) (gatedCount - 1) * 0.95 + 0.5);

    return GatedPercentiles { loudnessOfBin (binAtRank (below + lowRank)), loudnessOfBin (binAtRank (below + highRank)) };
}

int LoudnessRangeHistogram::firstBinAboveRelativeGate() const
{
    if (total == 0)
        return -1;

    const auto& energies = binEnergies();
    const double gate = relativeGateFactor * (energySum / (double) total);

    if (gate < energies.lowerBound[0])
        return 0;

    const int gateBin = binOfEnergy (gate);
    // A bin passes or fails the gate as a whole, by the loudness it stands for.
    return gate > energies.standsFor[(size_t) gateBin] ? gateBin + 1 : gateBin;
}

std::uint64_t LoudnessRangeHistogram::countBelow (int bin) const
{
    std::uint64_t count = 0;

    // For bin 6 this adds element 6 (bins 4 and 5) and element 4 (bins 0 to 3).
    for (int k = bin; k > 0; k -= lowestBit (k))
        count += tree[(size_t) k];

    return count;
}

int LoudnessRangeHistogram::binAtRank (std::uint64_t rank) const
{
    // Descends the tree to the last bin whose values below it number at most rank.
    int position = 0;
    int step = 1;
    while (step * 2 <= binCount)
        step *= 2;

    for (; step > 0; step /= 2)
    {
        const int next = position + step;

        // Skips a range when all its values rank before the one sought. With counts 2, 0, 3 in
        // bins 0 to 2, rank 2 skips element 2, leaving rank 0, stops at element 3 and returns bin
        // 2.
        if (next <= binCount && tree[(size_t) next] <= rank)
        {
            position = next;
            rank -= tree[(size_t) next];
        }
    }

    return position;
}
