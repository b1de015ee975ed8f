#pragma once

#include "BextChunk.h"
#include "WaveChunkList.h"

/** Writes a WAVE file again with a bext chunk that states its loudness: its
    own chunk with the loudness values set and everything else in it kept
    (description, originator, dates, UMID, coding history), or a new one
    placed before the audio. Every other chunk, and any bytes after the form,
    is copied byte for byte; the form's size is set right in its header or, for
    RF64 and BW64, in the ds64 chunk. */
class WaveBextWriter
{
public:
    WaveBextWriter (juce::InputStream& original, const WaveChunkList&);

    /** Writes the whole file to the stream; returns why it could not, or nothing. */
    juce::String write (const MeterSnapshot& readings, juce::OutputStream&) const;

private:
    bool writeBext (const BextChunk&, juce::OutputStream&) const;
    bool writeDs64 (const WaveChunkList::Chunk&, juce::int64 formSize, juce::OutputStream&) const;
    bool copy (juce::int64 start, juce::int64 end, juce::OutputStream&) const;
    juce::int64 bextBodySize() const;

    juce::InputStream& original;
    const WaveChunkList& chunks;
    const WaveChunkList::Chunk* existing;
};
