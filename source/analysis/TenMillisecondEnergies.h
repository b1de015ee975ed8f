#pragma once

#include <array>
#include <cstddef>

/** The weighted energies (mean squares) of the last 300 pieces of 10 ms of
    audio. Averaging the last 40 gives the energy of the 400 ms window, the
    last 300 that of the 3 s window, without summing every sample again. */
class TenMillisecondEnergies
{
public:
    static constexpr int capacity = 300;

    void clear();
    void push (double energy);

    /** The mean of the newest count energies; needs count <= size(). */
    double meanOfLast (int count) const;

    int size() const { return stored; }

private:
    std::array<double, capacity> energies {};
    int next = 0;
    int stored = 0;
};
