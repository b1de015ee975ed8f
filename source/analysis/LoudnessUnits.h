#pragma once

#include <cmath>

/** Loudness in LUFS and the weighted energy (mean square) it stands for, as
    BS.1770 relates them. An energy of 0 is -inf LUFS. */
inline double energyOfLoudness (double lufs)
{
    return std::pow (10.0, (lufs + 0.691) / 10.0);
}

inline double loudnessOfEnergy (double energy)
{
    return 10.0 * std::log10 (energy) - 0.691;
}
