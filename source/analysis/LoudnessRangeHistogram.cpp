#include "LoudnessRangeHistogram.h"
#include "LoudnessUnits.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double relativeGateFactor = 0.01; // -20 LU

    struct BinEnergies
    {
        std::array<double, LoudnessRangeHistogram::binCount> lowerBound;
        std::array<double, LoudnessRangeHistogram::binCount> centre;
    };

    const BinEnergies& binEnergies()
    {
        static const BinEnergies table = []
        {
            BinEnergies t;

            for (int i = 0; i < LoudnessRangeHistogram::binCount; ++i)
            {
                t.lowerBound[(size_t) i] = energyOfLoudness ((double) i / 10.0 - 70.0);
                t.centre[(size_t) i] = energyOfLoudness ((double) i / 10.0 - 69.95);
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
}

void LoudnessRangeHistogram::clear()
{
    counts.fill (0);
    percentiles.reset();
}

void LoudnessRangeHistogram::addShortTermEnergy (double energy)
{
    if (! (energy >= binEnergies().lowerBound[0]))
        return;

    ++counts[(size_t) binOfEnergy (energy)];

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

    std::uint64_t gatedCount = 0;

    for (int i = firstBin; i < binCount; ++i)
        gatedCount += counts[(size_t) i];

    if (gatedCount == 0)
        return std::nullopt;

    const auto lowRank = (std::uint64_t) ((double) (gatedCount - 1) * 0.1 + 0.5);
    const auto highRank = (std::uint64_t) ((double) (gatedCount - 1) * 0.95 + 0.5);
    const auto& centre = binEnergies().centre;

    return GatedPercentiles { loudnessOfEnergy (centre[(size_t) binAtRank (firstBin, lowRank)]),
                              loudnessOfEnergy (centre[(size_t) binAtRank (firstBin, highRank)]) };
}

int LoudnessRangeHistogram::firstBinAboveRelativeGate() const
{
    const auto& centre = binEnergies().centre;
    double energySum = 0.0;
    std::uint64_t total = 0;

    for (int i = 0; i < binCount; ++i)
    {
        energySum += (double) counts[(size_t) i] * centre[(size_t) i];
        total += counts[(size_t) i];
    }

    if (total == 0)
        return -1;

    const double gate = relativeGateFactor * (energySum / (double) total);

    if (gate < binEnergies().lowerBound[0])
        return 0;

    const int gateBin = binOfEnergy (gate);
    return gate > centre[(size_t) gateBin] ? gateBin + 1 : gateBin;
}

int LoudnessRangeHistogram::binAtRank (int firstBin, std::uint64_t rank) const
{
    std::uint64_t runningTotal = 0;
    int bin = firstBin;

    while (runningTotal <= rank)
        runningTotal += counts[(size_t) bin++];

    return bin - 1;
}
