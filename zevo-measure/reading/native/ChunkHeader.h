#pragma once

#include <juce_core/juce_core.h>

#include <cstring>

/** The eight bytes that open a chunk of a RIFF (little-endian sizes) or IFF
    (big-endian sizes) file: four characters and the size of the body. */
struct ChunkHeader
{
    char id[4] {};
    juce::int64 size = 0;
    juce::int64 bodyStart = 0;

    /** Reads a header at the stream's position; false at the end of the file. */
    bool read (juce::InputStream&, bool bigEndianSize);

    bool is (const char* name) const { return std::memcmp (id, name, 4) == 0; }

    /** The body's end with the pad byte that keeps chunks at even positions. */
    juce::int64 paddedEnd() const { return bodyStart + size + (size & 1); }

    /** Bytes of the body that lie beyond the end of the file. */
    bool overruns (juce::int64 fileSize) const { return size > fileSize - bodyStart; }

    /** "the 'fmt ' chunk", with the bytes in hex when they are not printable. */
    juce::String describe() const;

    /** Four characters of a header in quotes, or in hex when they are not printable. */
    static juce::String quote (const char* fourCharacters);

    /** Why a chunk that is not the audio data cannot be used: it overruns the file. */
    juce::String overrunProblem (juce::int64 fileSize) const;
};
