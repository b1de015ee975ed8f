#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

/** Gated integrated loudness (BS.1770) of the 400 ms blocks given to it,
    exact to the block: every block above the -70 LUFS gate is kept, sorted
    into bins of 0.1 LU that also hold their count and energy sum, so that a
    reading sums whole bins above the relative gate (-10 LU) and looks at the
    single blocks of the one bin the gate falls in. A reading costs the same
    after a minute as after a day; memory grows by one double per block. */
class IntegratedLoudness
{
public:
    static constexpr int binCount = 800; // -70 … +10 LUFS; louder blocks join the last bin

    void clear();

    /** Takes one block's energy (mean square, channel-weighted); below the
        absolute gate, and NaN, it is left out. */
    void addBlockEnergy (double energy);

    /** LUFS; negative infinity while no block passes the gates. */
    double integratedLufs() const { return integrated; }

private:
    struct Bin
    {
        std::uint64_t count = 0;
        double energySum = 0.0;
        std::vector<double> energies;
    };

    double findIntegratedLufs() const;

    std::array<Bin, binCount> bins;
    std::uint64_t blockCount = 0;
    double energySum = 0.0;
    double integrated = -std::numeric_limits<double>::infinity();
};
