#pragma once

#include "MeasurementResult.h"

#include <vector>

/** BS.1770 gating of block energies (channel-weighted mean squares): blocks
    below -70 LUFS are left out, then those more than the relative gate below
    the mean energy of the rest. */
class BlockGating
{
public:
    /** The relative gates of the integrated loudness (BS.1770) and the loudness range (EBU Tech 3342). */
    static constexpr double integratedGateLu = 10.0;
    static constexpr double rangeGateLu = 20.0;

    struct Gated
    {
        double meanEnergy = 0.0;
        size_t count = 0;
        /** The lowest energy that passed both gates. */
        double thresholdEnergy = 0.0;

        /** Negative infinity when no block passed the gates. */
        float loudnessLufs() const;
    };

    static Gated gate (const std::vector<double>& energies, double relativeGateLu);

    /** The energies of the 400 ms gating blocks of the integrated loudness: the
        momentary loudness at each 100 ms step of the history, silent ones left out. */
    static std::vector<double> momentaryBlocks (const MeasurementResult&);

    /** The energies of the 3 s blocks of the loudness range, one per 100 ms step, silent ones left out. */
    static std::vector<double> shortTermBlocks (const MeasurementResult&);
};
