/*
 * Computes gated integrated loudness from block energies. addBlockEnergy() files each block three
 * ways: in its bin, in the ring of recent blocks and in the running totals. A reading derives the
 * relative gate from those totals, takes the bins above it whole and lets gatedBlocksOfBin() split
 * the bin the gate falls in. The result is cached until the next block arrives.
 */
#include "IntegratedLoudness.h"
#include "LoudnessUnits.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
    constexpr double absoluteGateLufs = -70.0;
    constexpr double relativeGateFactor = 0.1; // -10 LU

    double lowerLoudnessOfBin (int bin)
    {
        return absoluteGateLufs + (double) bin / IntegratedLoudness::binsPerLu;
    }

    /** The lowest energy of each bin; the bin of an energy is found among
        these, so a block and the bounds it is compared with always agree. */
    const std::array<double, IntegratedLoudness::binCount>& binLowerEnergies()
    {
        static const auto table = []
        {
            std::array<double, IntegratedLoudness::binCount> t {};

            for (int i = 0; i < IntegratedLoudness::binCount; ++i)
                t[(size_t) i] = energyOfLoudness (lowerLoudnessOfBin (i));

            return t;
        }();

        return table;
    }

    /** The bin of an energy at or above the absolute gate. */
    int binOfEnergy (double energy)
    {
        // upper_bound finds the first bound above the energy, so the bin before it holds it, and
        // an energy equal to a bound belongs to the bin that starts there. An energy below the
        // first bound would give -1, which is why callers compare with that bound first.
        const auto& bounds = binLowerEnergies();
        return (int) (std::upper_bound (bounds.begin(), bounds.end(), energy) - bounds.begin()) - 1;
    }

    double upperEnergyOfBin (int bin)
    {
        // The last bin has no upper end, so the louder blocks filed there still match its range.
        return bin + 1 < IntegratedLoudness::binCount ? binLowerEnergies()[(size_t) bin + 1]
                                                      : std::numeric_limits<double>::infinity();
    }
}

IntegratedLoudness::IntegratedLoudness()
    : bins ((size_t) binCount), recent ((size_t) recentBlockCount, 0.0)
{
}

void IntegratedLoudness::clear()
{
    std::fill (bins.begin(), bins.end(), Bin {});
    recentNext = 0;
    blockCount = 0;
    energySum = 0.0;
    integrated = -std::numeric_limits<double>::infinity();
    integratedIsCurrent = true;
}

void IntegratedLoudness::addBlockEnergy (double energy)
{
    // The negated comparison also turns NaN away, which a plain "energy < bound" would let
    // through.
    if (! (energy >= binLowerEnergies()[0]))
        return;

    auto& bin = bins[(size_t) binOfEnergy (energy)];
    ++bin.count;
    bin.energySum += energy;

    recent[recentNext] = energy;
    recentNext = (recentNext + 1) % recent.size();

    ++blockCount;
    energySum += energy;
    integratedIsCurrent = false;
}

double IntegratedLoudness::integratedLufs() const
{
    if (! integratedIsCurrent)
    {
        integrated = findIntegratedLufs();
        integratedIsCurrent = true;
    }

    return integrated;
}

double IntegratedLoudness::findIntegratedLufs() const
{
    // A tenth of the mean energy lies 10 LU below it: a mean of -23.005 LUFS puts the gate at
    // -33.005, in bin 3699, which spans -33.01 to -33.00.
    const double gate = relativeGateFactor * energySum / (double) blockCount;
    const int gateBin = gate >= binLowerEnergies()[0] ? binOfEnergy (gate) : 0;
    auto gated = gatedBlocksOfBin (gateBin, gate);

    for (int i = gateBin + 1; i < binCount; ++i)
    {
        gated.count += (double) bins[(size_t) i].count;
        gated.energySum += bins[(size_t) i].energySum;
    }

    return gated.count > 0.0 ? loudnessOfEnergy (gated.energySum / gated.count)
                             : -std::numeric_limits<double>::infinity();
}

IntegratedLoudness::GatedBlocks IntegratedLoudness::gatedBlocksOfBin (int bin, double gate) const
{
    GatedBlocks gated;
    const auto& whole = bins[(size_t) bin];

    if (whole.count == 0)
        return gated;

    const double lower = binLowerEnergies()[(size_t) bin];
    const double upper = upperEnergyOfBin (bin);
    // Until the ring has filled, only its first blockCount entries are real blocks; the rest are
    // initial zeros or left from before a clear().
    const auto kept = (size_t) std::min<std::uint64_t> (blockCount, recent.size());
    std::uint64_t keptInBin = 0;
    double keptEnergyInBin = 0.0;

    for (size_t i = 0; i < kept; ++i)
    {
        const double energy = recent[i];

        if (energy >= lower && energy < upper)
        {
            ++keptInBin;
            keptEnergyInBin += energy;

            if (energy >= gate)
            {
                gated.count += 1.0;
                gated.energySum += energy;
            }
        }
    }

    // The older blocks of the bin are taken as spread evenly about their mean
    // energy, as far as the bin allows on both sides: those of a steady
    // tone, all alike, pass or fail the gate together.
    const auto olderInBin = whole.count - keptInBin;

    if (olderInBin > 0)
    {
        // The difference of two rounded sums can come out slightly negative, hence the floor at
        // zero.
        const double olderEnergy = std::max (0.0, whole.energySum - keptEnergyInBin);
        const double mean = olderEnergy / (double) olderInBin;
        const double halfSpread = std::max (0.0, std::min (mean - lower, upper - mean));
        // With mean 10, half spread 2 and gate 11, the share is (12 - 11) / 4 = 0.25, so 8 older
        // blocks count as 2. A half spread of zero would divide by zero, so the mean alone decides
        // there.
        const double shareAboveGate = halfSpread > 0.0 ? std::clamp ((mean + halfSpread - gate) / (2.0 * halfSpread), 0.0, 1.0)
                                                       : (mean >= gate ? 1.0 : 0.0);
        gated.count += shareAboveGate * (double) olderInBin;
        gated.energySum += shareAboveGate * olderEnergy;
    }

    return gated;
}
