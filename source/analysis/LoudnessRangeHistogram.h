#pragma once

#include <array>
#include <cstdint>
#include <optional>

/** The distribution behind the loudness range (EBU Tech 3342): short-term
    energies counted in bins of 0.01 LU from -70 LUFS up, then gated at -20 LU
    below their mean, and read at the 10th and 95th percentile.

    Bin i stands for the loudness -70 + i / 100 LUFS and holds the values that
    round to it, so the range's ends are the short-term loudness to the
    hundredth, the precision of every other reading (a steady -23.00 LUFS tone
    has both ends at -23.00). Bin 0 starts at the -70 LUFS gate; anything
    louder than the last bin's lower bound is counted in the last bin.

    The counts sit in a Fenwick tree, so that counting a value and reading the
    percentiles take a few dozen steps, not a walk over every bin. */
class LoudnessRangeHistogram
{
public:
    static constexpr int binsPerLu = 100;
    static constexpr int binCount = 100 * binsPerLu; // -70 … +29.99 LUFS

    void clear();

    /** Counts one short-term energy (mean square, channel-weighted). Energies
        below the -70 LUFS gate, and NaN, are not counted. */
    void addShortTermEnergy (double energy);

    /** The loudness range in LU; 0 while no value passes the gates. */
    double loudnessRange() const;

    struct GatedPercentiles
    {
        double lowLufs;
        double highLufs;
    };

    /** The 10th and 95th percentile of the gated values, the ends of the range;
        nothing while no value passes the gates. */
    std::optional<GatedPercentiles> getGatedPercentiles() const;

private:
    std::optional<GatedPercentiles> findGatedPercentiles() const;
    int firstBinAboveRelativeGate() const;
    /** The number of values counted in the bins below this one. */
    std::uint64_t countBelow (int bin) const;
    /** The bin holding the value of this rank (from 0) in loudness order. */
    int binAtRank (std::uint64_t rank) const;

    // Fenwick tree over the bins' counts: element k (from 1) sums the bins
    // k - lowbit(k) to k - 1.
    std::array<std::uint64_t, binCount + 1> tree {};
    std::uint64_t total = 0;
    double energySum = 0.0;
    std::optional<GatedPercentiles> percentiles;
};
