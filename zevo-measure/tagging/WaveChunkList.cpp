/*
 * Walks through a WAVE file's chunks and records where each starts and ends, without loading their
 * bodies. read() checks the form header and sets the end of the form, which bounds the walk in
 * readChunks(). A failure stores a problem but keeps the chunks found so far, so callers test
 * isValid() before using the list.
 */
#include "WaveChunkList.h"

#include <cstring>

namespace
{
    constexpr juce::int64 formHeaderSize = 12;
    constexpr juce::uint32 sizeInDs64Marker = 0xffffffff;
    constexpr juce::int64 ds64DataSizeOffset = 8;
    constexpr juce::int64 ds64MinimumSize = 16;
}

WaveChunkList WaveChunkList::read (juce::InputStream& stream)
{
    WaveChunkList list;
    list.fileSize = stream.getTotalLength();
    ChunkHeader form;
    char wave[4] {};

    if (! stream.setPosition (0) || ! form.read (stream, false) || stream.read (wave, 4) != 4 || std::memcmp (wave, "WAVE", 4) != 0
        || ! (form.is ("RIFF") || form.is ("RF64") || form.is ("BW64")))
    {
        list.fail ("not a WAVE file");
        return list;
    }

    std::memcpy (list.formId, form.id, 4);
    // A RIFF size that reaches beyond the file is cut to the file's length in the next statement.
    list.sizeInDs64 = ! form.is ("RIFF");
    // The form's own size; RF64 and BW64 state it in ds64, which ends where the file ends.
    list.formEnd = list.sizeInDs64 ? list.fileSize : juce::jmin (list.fileSize, form.bodyStart + form.size);
    list.readChunks (stream);
    return list;
}

bool WaveChunkList::readChunks (juce::InputStream& stream)
{
    ChunkHeader header;

    // Fewer than 8 bytes cannot hold a chunk header, so such a remainder ends the walk.
    for (juce::int64 position = formHeaderSize; position + 8 <= formEnd; )
    {
        if ((int) chunks.size() >= maxChunks)
            return fail ("it has more than " + juce::String (maxChunks) + " chunks");

        if (! stream.setPosition (position) || ! header.read (stream, false))
            return fail ("its chunks cannot be read");

        // The marker means the size did not fit in 32 bits. The ds64 chunk must have come earlier,
        // since the data chunk cannot be stepped over without its size.
        if (sizeInDs64 && header.is ("data") && (juce::uint32) header.size == sizeInDs64Marker)
        {
            if (ds64DataSize < 0)
                return fail ("its data chunk's size is in a ds64 chunk it does not have");
            header.size = ds64DataSize;
        }

        // Checked after the true data size is filled in, as the marker itself would nearly always
        // overrun.
        if (header.overruns (formEnd))
            return fail (header.overrunProblem (formEnd));

        if (sizeInDs64 && header.is ("ds64") && header.size >= ds64MinimumSize)
        {
            stream.setPosition (header.bodyStart + ds64DataSizeOffset);
            ds64DataSize = stream.readInt64();
            if (ds64DataSize < 0)
                return fail ("its ds64 chunk claims a negative size");
        }

        // An odd last chunk may lack its pad byte, so the end is held within the form.
        const auto end = juce::jmin (header.paddedEnd(), formEnd);
        chunks.push_back ({ header, position, end });
        position = end;
    }

    if (find ("data") == nullptr)
        return fail ("it has no data chunk");

    return true;
}

const WaveChunkList::Chunk* WaveChunkList::find (const char* id) const
{
    // The first match wins. The pointer is into the list's own storage and lasts only as long as
    // that.
    for (const auto& chunk : chunks)
        if (chunk.header.is (id))
            return &chunk;
    return nullptr;
}

bool WaveChunkList::fail (const juce::String& why)
{
    // Returning false lets callers store the reason and leave in one statement.
    problem = why;
    return false;
}
