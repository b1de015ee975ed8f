#pragma once

#include "LoudnessGain.h"

#include <vector>

/** The one gain of an album: the files taken together, their gating blocks
    pooled as if they were one programme, brought to the target, lowered where
    any file's true peak would pass the ceiling. */
class AlbumGain
{
public:
    struct Track
    {
        /** The energies of the file's 400 ms gating blocks. */
        std::vector<double> blockEnergies;
        float truePeakMaxDbtp = MeterSnapshot::negativeInfinity;
    };

    /** The readings of the album as one programme: its gated integrated
        loudness and the highest true peak of its files. */
    static MeterSnapshot readingsOf (const std::vector<Track>&);

    /** Nothing when the album has no integrated loudness. */
    static std::optional<LoudnessGain> toReach (const DeliveryTarget&, const std::vector<Track>&);
};
