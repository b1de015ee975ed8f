#include "TenMillisecondEnergies.h"

void TenMillisecondEnergies::clear()
{
    next = 0;
    stored = 0;
}

void TenMillisecondEnergies::push (double energy)
{
    energies[(size_t) next] = energy;
    next = (next + 1) % capacity;

    if (stored < capacity)
        ++stored;
}

double TenMillisecondEnergies::meanOfLast (int count) const
{
    double sum = 0.0;

    for (int i = count; i > 0; --i)
        sum += energies[(size_t) ((next - i + capacity) % capacity)];

    return sum / (double) count;
}
