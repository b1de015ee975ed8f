#include "IntegratedLoudness.h"
#include "LoudnessUnits.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    constexpr double absoluteGateLufs = -70.0;
    constexpr double binsPerLu = 10.0;
    constexpr double relativeGateFactor = 0.1; // -10 LU

    int binOfEnergy (double energy)
    {
        const auto bin = (int) std::floor ((loudnessOfEnergy (energy) - absoluteGateLufs) * binsPerLu);
        return std::clamp (bin, 0, IntegratedLoudness::binCount - 1);
    }
}

void IntegratedLoudness::clear()
{
    for (auto& bin : bins)
    {
        bin.count = 0;
        bin.energySum = 0.0;
        bin.energies.clear();
    }

    blockCount = 0;
    energySum = 0.0;
    integrated = -std::numeric_limits<double>::infinity();
}

void IntegratedLoudness::addBlockEnergy (double energy)
{
    if (! (energy >= energyOfLoudness (absoluteGateLufs)))
        return;

    auto& bin = bins[(size_t) binOfEnergy (energy)];
    ++bin.count;
    bin.energySum += energy;
    bin.energies.push_back (energy);

    ++blockCount;
    energySum += energy;

    // Read far more often than blocks arrive, so the gated mean is found here.
    integrated = findIntegratedLufs();
}

double IntegratedLoudness::findIntegratedLufs() const
{
    const double gate = relativeGateFactor * energySum / (double) blockCount;
    const int gateBin = binOfEnergy (gate);
    std::uint64_t gatedCount = 0;
    double gatedSum = 0.0;

    for (const double energy : bins[(size_t) gateBin].energies)
    {
        if (energy >= gate)
        {
            ++gatedCount;
            gatedSum += energy;
        }
    }

    for (int i = gateBin + 1; i < binCount; ++i)
    {
        gatedCount += bins[(size_t) i].count;
        gatedSum += bins[(size_t) i].energySum;
    }

    return gatedCount > 0 ? loudnessOfEnergy (gatedSum / (double) gatedCount)
                          : -std::numeric_limits<double>::infinity();
}
