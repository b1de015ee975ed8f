/*
 * Keeps the newest energies in a ring and updates two window sums on each push, adding the piece
 * that enters and removing the one that leaves. Removal has to come before the new energy is
 * stored, because in a full ring that write replaces the oldest piece, which the long window still
 * has to subtract.
 */
#include "TenMillisecondEnergies.h"

#include <algorithm>

void TenMillisecondEnergies::clear()
{
    next = 0;
    stored = 0;
    momentary = { momentaryPieces };
    shortTerm = { shortTermPieces };
}

void TenMillisecondEnergies::push (double energy)
{
    if (stored >= momentaryPieces)
        momentary.remove (energies[(size_t) indexBeforeNext (momentaryPieces)]);

    if (stored == shortTermPieces)
        shortTerm.remove (energies[(size_t) next]);

    energies[(size_t) next] = energy;
    momentary.add (energy);
    shortTerm.add (energy);
    stored = std::min (stored + 1, shortTermPieces);

    if (++next < shortTermPieces)
        return;

    // Once per round of the ring both sums are formed afresh, oldest piece
    // first, so the rounding of the additions and removals never builds up.
    next = 0;
    sumAgain (momentary);
    sumAgain (shortTerm);
}

int TenMillisecondEnergies::indexBeforeNext (int back) const
{
    // Adding the ring's length keeps the left side of % from going negative: with next at 5, 40
    // back is index 265.
    return (next - back + shortTermPieces) % shortTermPieces;
}

void TenMillisecondEnergies::sumAgain (WindowSum& window) const
{
    const int count = std::min (window.length, stored);
    window.sum = 0.0;

    for (int i = count; i > 0; --i)
        window.sum += energies[(size_t) indexBeforeNext (i)];
}

void TenMillisecondEnergies::WindowSum::add (double energy)
{
    sum += energy;
    audiblePieces += energy > 0.0 ? 1 : 0;
}

void TenMillisecondEnergies::WindowSum::remove (double energy)
{
    sum -= energy;
    audiblePieces -= energy > 0.0 ? 1 : 0;
}

double TenMillisecondEnergies::WindowSum::mean() const
{
    // Rounding can leave a sum slightly below 0, hence the max.
    return audiblePieces > 0 ? std::max (sum, 0.0) / (double) length : 0.0;
}
