#pragma once

#include "reading/native/ChunkHeader.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/** The chunks of a WAVE file (RIFF, RF64 or BW64) as they lie in the file,
    each checked to lie within it. RF64 and BW64 keep the sizes of the file
    and of its audio in the ds64 chunk. */
class WaveChunkList
{
public:
    /** More chunks than any real file has; a file claiming more is refused. */
    static constexpr int maxChunks = 4096;

    struct Chunk
    {
        ChunkHeader header;
        /** Where its header starts and where it ends, pad byte included, within the form. */
        juce::int64 start = 0, end = 0;
    };

    /** Reads the list from the start of the stream; getProblem() says why a
        file has none. */
    static WaveChunkList read (juce::InputStream&);

    bool isValid() const { return problem.isEmpty(); }
    const juce::String& getProblem() const { return problem; }

    /** Whether the sizes lie in a ds64 chunk (RF64, BW64). */
    bool hasDs64() const { return sizeInDs64; }
    const char* getFormId() const { return formId; }
    const std::vector<Chunk>& getChunks() const { return chunks; }
    /** Where the form ends; bytes after it are no part of the WAVE. */
    juce::int64 getFormEnd() const { return formEnd; }
    juce::int64 getFileSize() const { return fileSize; }

    const Chunk* find (const char* id) const;

private:
    bool readChunks (juce::InputStream&);
    bool fail (const juce::String& why);

    char formId[4] {};
    bool sizeInDs64 = false;
    juce::int64 formEnd = 0, fileSize = 0, ds64DataSize = -1;
    std::vector<Chunk> chunks;
    juce::String problem;
};
