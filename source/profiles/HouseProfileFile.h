#pragma once

#include "DeliveryProfile.h"

#include <juce_core/juce_core.h>

#include <vector>

/** The delivery profiles a facility keeps in a TOML file, one table per
    profile:

        [house-promo]
        target = -23          # LUFS
        tolerance = 0.5       # LU
        ceiling = -1          # dBTP
        max-short-term = -18  # optional, LUFS; also max-momentary
        range-min = 3         # optional, LU; also range-max
        source = "House rules for promos, 2026"
*/
class HouseProfileFile
{
public:
    struct Loaded
    {
        std::vector<DeliveryProfile> profiles;
        /** "FILE:LINE: ..." naming the field where one is at fault; empty when all was read. */
        juce::String error;
    };

    static Loaded load (const juce::File&);

    /** Reads the text of a profile file; path names it in the profiles' source and in errors. */
    static Loaded parse (const juce::String& text, const juce::String& path);
};
