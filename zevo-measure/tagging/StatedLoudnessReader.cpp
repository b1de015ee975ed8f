/*
 * Gathers loudness statements from a file, the bext chunk's first and then those of the gain tags,
 * which are read through a separate opening of the file by path.
 */
#include "StatedLoudnessReader.h"

#include "BextChunk.h"
#include "GainTags.h"
#include "WaveChunkList.h"

StatedLoudness StatedLoudnessReader::read (const juce::File& file)
{
    StatedLoudness stated;
    juce::FileInputStream stream (file);

    if (! stream.openedOk())
        return stated;

    if (const auto bext = readBext (stream))
        stated.statements.push_back (*bext);

    const auto gains = GainTags::read (file);
    stated.statements.insert (stated.statements.end(), gains.begin(), gains.end());
    return stated;
}

std::optional<StatedLoudness::Statement> StatedLoudnessReader::readBext (juce::InputStream& stream)
{
    const auto chunks = WaveChunkList::read (stream);
    const auto* bext = chunks.isValid() ? chunks.find ("bext") : nullptr;

    // The chunk must reach the end of the last loudness value, 420 + 2 = 422 bytes; in a shorter
    // one, filled-in zeros would pass for readings.
    if (bext == nullptr || bext->header.size < BextChunk::maxShortTermLoudnessOffset + 2 || ! stream.setPosition (bext->header.bodyStart))
        return std::nullopt;

    juce::MemoryBlock fixedPart;
    // Stops at 602 bytes, so a long coding history is not loaded.
    stream.readIntoMemoryBlock (fixedPart, (ssize_t) juce::jmin (bext->header.size, (juce::int64) BextChunk::fixedSize));
    return BextChunk (fixedPart).statement();
}
