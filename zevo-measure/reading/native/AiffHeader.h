#pragma once

#include "ChunkHeader.h"
#include "PcmLayout.h"

/** Reads the chunks of an AIFF or AIFF-C file and says where the samples lie,
    or why they cannot be read exactly. */
class AiffHeader
{
public:
    /** The stream stands at the start of the file. */
    static PcmLayout read (juce::InputStream&);

private:
    static PcmLayout readCommon (juce::InputStream&, const ChunkHeader&, bool compressed);
    static juce::String compressionProblem (const char* type, PcmLayout&);
    static double extendedToDouble (const unsigned char* bytes);
};
