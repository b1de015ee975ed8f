#pragma once

#include "measuring/StatedLoudness.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/** The gain tags music players read, through TagLib: ReplayGain 2.0 track (and
    album) gain and peak in Vorbis comments (FLAC, Ogg Vorbis), ID3v2.4 TXXX frames (MP3,
    and the ID3 chunk of WAV and AIFF), the freeform iTunes items of MP4 and
    APEv2 (WavPack, APE); the R128 track (and album) gain of Opus. */
class GainTags
{
public:
    /** What the file's ReplayGain and R128 track gains state; nothing for a
        file without them or one TagLib cannot read. */
    static std::vector<StatedLoudness::Statement> read (const juce::File&);

    struct Written
    {
        /** "ReplayGain 2.0" or "R128"; empty when the file takes no gain tags. */
        juce::String tags;
        /** Why they could not be written; empty when they were or none apply. */
        juce::String problem;
    };

    /** Whether TagLib writes gain tags into the file, measured as being in
        that container ("flac", "ogg", "mp3", "m4a", "wv", ...). */
    static bool canWrite (const juce::File&, const juce::String& container);

    /** Writes the tags of these readings, and of the album's where given,
        into copy, a byte-for-byte copy of original (whose name tells its
        format, measured in that container), changing nothing else. */
    static Written write (const juce::File& original, const juce::String& container, const juce::File& copy,
                          const MeterSnapshot& readings, const std::optional<MeterSnapshot>& album);
};
