#pragma once

#include <array>
#include <cstdint>
#include <optional>

/** The distribution behind the loudness range (EBU Tech 3342): short-term
    energies counted in 1000 bins of 0.1 LU from -70 LUFS up, then gated at
    -20 LU below their mean, and read at the 10th and 95th percentile.

    Bin i holds energies from the loudness -70 + i / 10 LUFS up to the next
    bin; it stands for the loudness at its centre, -69.95 + i / 10 LUFS.
    Anything louder than the last bin's lower bound is counted in the last bin. */
class LoudnessRangeHistogram
{
public:
    static constexpr int binCount = 1000;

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
    int binAtRank (int firstBin, std::uint64_t rank) const;

    std::array<std::uint64_t, binCount> counts {};
    std::optional<GatedPercentiles> percentiles;
};
