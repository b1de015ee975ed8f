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

    /** A profile file is a few kilobytes; larger files are refused unread. */
    static constexpr juce::int64 maxFileBytes = 1 << 20;

    /** TOML's dotted names (a.b.c) nest tables; the parser goes one call deeper
        for each part, and a few ten thousand parts overflow its stack. A profile
        needs two. */
    static constexpr int maxNameParts = 32;

    static Loaded load (const juce::File&);

    /** Reads the bytes of a profile file, which must be UTF-8; path names it in
        the profiles' source and in errors. */
    static Loaded parse (const std::string& utf8, const juce::String& path);

private:
    /** The most parts of a dotted name in the text, counted outside strings and comments. */
    static int mostNameParts (const std::string& text);
};
