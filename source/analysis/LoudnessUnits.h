#pragma once

#include <cmath>
#include <limits>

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

/** 20 log10 of a linear level; negative infinity for a level of 0 or less and
    for any result that is not finite. */
inline float decibelsOfLinear (double linear)
{
    const double decibels = linear > 0.0 ? 20.0 * std::log10 (linear) : -HUGE_VAL;
    return std::isfinite (decibels) ? (float) decibels : -std::numeric_limits<float>::infinity();
}
