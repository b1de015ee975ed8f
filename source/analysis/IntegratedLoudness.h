#pragma once

#include <cstdint>
#include <limits>
#include <vector>

/** Gated integrated loudness (BS.1770) of the 400 ms blocks given to it, in
    memory that does not grow with the duration (about 350 KB).

    Blocks above the -70 LUFS gate are counted in bins of 0.01 LU that hold
    their count and energy sum, so a reading sums whole bins above the
    relative gate (-10 LU) and only the one bin the gate falls in needs a
    closer look. For that bin the most recent hour of blocks is kept exactly:
    those are gated one by one, so a measurement of up to an hour is exact to
    the block. The older blocks of that bin are taken as spread evenly about
    their mean energy, as far as the bin allows, and counted in the share of
    that spread above the gate: only blocks within 0.01 LU of the gate are
    ever estimated, which moves a reading by far less than 0.005 LU. */
class IntegratedLoudness
{
public:
    static constexpr int binsPerLu = 100;
    static constexpr int binCount = 80 * binsPerLu; // -70 … +10 LUFS; louder blocks join the last bin
    static constexpr int recentBlockCount = 36000;  // an hour of 100 ms steps

    IntegratedLoudness();

    void clear();

    /** Takes one block's energy (mean square, channel-weighted); below the
        absolute gate, and NaN, it is left out. Never allocates. */
    void addBlockEnergy (double energy);

    /** LUFS; negative infinity while no block passes the gates. Found on the
        first reading after a block came, at most once per block. */
    double integratedLufs() const;

private:
    struct Bin
    {
        std::uint64_t count = 0;
        double energySum = 0.0;
    };

    struct GatedBlocks
    {
        double count = 0.0;
        double energySum = 0.0;
    };

    double findIntegratedLufs() const;
    GatedBlocks gatedBlocksOfBin (int bin, double gate) const;

    std::vector<Bin> bins;
    std::vector<double> recent; // a ring of the latest blocks' energies
    std::size_t recentNext = 0;
    std::uint64_t blockCount = 0;
    double energySum = 0.0;
    mutable double integrated = -std::numeric_limits<double>::infinity();
    mutable bool integratedIsCurrent = true;
};
