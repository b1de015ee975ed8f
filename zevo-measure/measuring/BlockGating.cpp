/*
 * Turns a loudness history into block energies and averages them in two passes. momentaryBlocks
 * and shortTermBlocks pick the reading to convert, and gate takes either list: its first pass
 * applies the absolute gate, and the mean of what is left sets the relative gate for the second.
 */
#include "BlockGating.h"

#include "analysis/LoudnessUnits.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    constexpr double absoluteGateLufs = -70.0;

    template <typename Select>
    std::vector<double> energiesOf (const std::vector<HistoryPoint>& history, Select select)
    {
        std::vector<double> energies;
        energies.reserve (history.size());

        // Silent blocks and those not yet measured never pass the gates.
        for (const auto& point : history)
            if (std::isfinite (select (point)))
                energies.push_back (energyOfLoudness (select (point)));

        return energies;
    }

    // A block exactly at the threshold counts. Without a passing block the mean stays 0 and the
    // count of 0 tells loudnessLufs to answer negative infinity.
    BlockGating::Gated meanAtOrAbove (const std::vector<double>& energies, double threshold)
    {
        BlockGating::Gated gated;
        gated.thresholdEnergy = threshold;
        double sum = 0.0;

        for (const auto energy : energies)
            if (energy >= threshold)
            {
                sum += energy;
                ++gated.count;
            }

        gated.meanEnergy = gated.count > 0 ? sum / (double) gated.count : 0.0;
        return gated;
    }
}

float BlockGating::Gated::loudnessLufs() const
{
    return count > 0 ? (float) loudnessOfEnergy (meanEnergy) : -std::numeric_limits<float>::infinity();
}

BlockGating::Gated BlockGating::gate (const std::vector<double>& energies, double relativeGateLu)
{
    const auto aboveAbsolute = meanAtOrAbove (energies, energyOfLoudness (absoluteGateLufs));

    // There is no mean to place a relative gate under, so the empty result is returned with the
    // absolute threshold.
    if (aboveAbsolute.count == 0)
        return aboveAbsolute;

    // A gate of 10 LU multiplies the mean energy by 0.1. The maximum keeps the absolute gate in
    // force: a mean of -65 LUFS would put the relative gate at -75, so -70 still applies.
    return meanAtOrAbove (energies, std::max (aboveAbsolute.meanEnergy * std::pow (10.0, -relativeGateLu / 10.0),
                                              energyOfLoudness (absoluteGateLufs)));
}

std::vector<double> BlockGating::momentaryBlocks (const MeasurementResult& result)
{
    return energiesOf (result.history, [] (const HistoryPoint& point) { return point.momentaryLufs; });
}

std::vector<double> BlockGating::shortTermBlocks (const MeasurementResult& result)
{
    return energiesOf (result.history, [] (const HistoryPoint& point) { return point.shortTermLufs; });
}
