#pragma once

#include "ChunkHeader.h"
#include "PcmLayout.h"

/** Reads the chunks of a RIFF or RF64 WAVE file up to its audio data and
    says where the samples lie, or why they cannot be read exactly. */
class WavHeader
{
public:
    /** The stream stands at the start of the file. */
    static PcmLayout read (juce::InputStream&);

private:
    static PcmLayout readFormat (juce::InputStream&, const ChunkHeader&);
    static juce::String subFormatProblem (const juce::MemoryBlock& format, PcmLayout&);
};
