/*
 * Pools the gating blocks of all tracks and gates them once, so a long track weighs more than a
 * short one, then lets LoudnessGain work on the result as if it came from one file.
 */
#include "AlbumGain.h"

#include "measuring/BlockGating.h"

#include <algorithm>

MeterSnapshot AlbumGain::readingsOf (const std::vector<Track>& tracks)
{
    std::vector<double> pooled;
    MeterSnapshot readings;

    for (const auto& track : tracks)
    {
        pooled.insert (pooled.end(), track.blockEnergies.begin(), track.blockEnergies.end());
        readings.truePeakMaxDbtp = std::max (readings.truePeakMaxDbtp, track.truePeakMaxDbtp);
    }

    // Averaging the tracks' own loudness would differ: blocks of a quiet track can pass its own
    // gate yet fall below that of the album.
    readings.integratedLufs = BlockGating::gate (pooled, BlockGating::integratedGateLu).loudnessLufs();
    return readings;
}

std::optional<LoudnessGain> AlbumGain::toReach (const DeliveryTarget& delivery, const std::vector<Track>& tracks)
{
    return LoudnessGain::toReach (delivery, readingsOf (tracks));
}
