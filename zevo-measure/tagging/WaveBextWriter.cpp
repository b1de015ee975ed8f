/*
 * Copies a WAVE file chunk by chunk from a list read beforehand, putting in a bext chunk with new
 * loudness values on the way. The final form size is worked out before the first byte goes out,
 * because it stands in the header and the output is written strictly forwards. Each step passes on
 * whether it succeeded, and the first failure ends the copying.
 */
#include "WaveBextWriter.h"

namespace
{
    constexpr juce::int64 largestRiffSize = 0xffffffff;
    constexpr juce::int64 chunkHeaderSize = 8;
    constexpr size_t copyBlockBytes = 1 << 20;
    constexpr juce::int64 ds64MinimumSize = 16;

    // Chunks start at even offsets: a 603-byte body takes 604 bytes, though its header still says
    // 603.
    juce::int64 padded (juce::int64 size)
    {
        return size + (size & 1);
    }

    bool writeHeader (juce::OutputStream& out, const char* id, juce::uint32 size)
    {
        return out.write (id, 4) && out.writeInt ((int) size);
    }
}

// Keeps references to the stream and the list, and existing points into that list, so both must
// outlive the writer.
WaveBextWriter::WaveBextWriter (juce::InputStream& originalFile, const WaveChunkList& chunkList)
    : original (originalFile), chunks (chunkList), existing (chunkList.find ("bext"))
{
}

juce::int64 WaveBextWriter::bextBodySize() const
{
    // A chunk shorter than the fixed part grows to 602 bytes; a longer one keeps its size, and
    // with it its coding history.
    return existing != nullptr ? juce::jmax (existing->header.size, (juce::int64) BextChunk::fixedSize) : BextChunk::fixedSize;
}

juce::String WaveBextWriter::write (const MeterSnapshot& readings, juce::OutputStream& out) const
{
    juce::MemoryBlock fixedPart;
    if (existing != nullptr && original.setPosition (existing->header.bodyStart))
        original.readIntoMemoryBlock (fixedPart, (ssize_t) juce::jmin (existing->header.size, (juce::int64) BextChunk::fixedSize));

    BextChunk bext (fixedPart);
    bext.setLoudness (readings);

    const auto oldBextBytes = existing != nullptr ? existing->end - existing->start : 0;
    // The size field leaves out the form's own first 8 bytes, hence the last term. A form ending
    // at 1000 without a bext chunk gets 1000 + 8 + 602 - 8 = 1602.
    const auto formSize = chunks.getFormEnd() - oldBextBytes + chunkHeaderSize + padded (bextBodySize()) - chunkHeaderSize;

    if (! chunks.hasDs64() && formSize > largestRiffSize)
        return "a bext chunk would make it larger than a RIFF file can be";

    // RF64 and BW64 hold this marker in the 32-bit field and their true size in ds64.
    const auto sizeInHeader = chunks.hasDs64() ? (juce::uint32) largestRiffSize : (juce::uint32) formSize;
    bool written = writeHeader (out, chunks.getFormId(), sizeInHeader) && out.write ("WAVE", 4);

    for (const auto& chunk : chunks.getChunks())
    {
        if (! written)
            break;

        // An existing bext chunk is rewritten in its place. Without one, the last branch writes a
        // new chunk just before the data chunk; for other chunks the test stops early and they are
        // only copied.
        if (chunk.header.is ("bext"))
            written = writeBext (bext, out);
        else if (chunk.header.is ("ds64") && chunks.hasDs64() && chunk.header.size >= ds64MinimumSize)
            written = writeDs64 (chunk, formSize, out);
        else
            written = (existing != nullptr || ! chunk.header.is ("data") || writeBext (bext, out)) && copy (chunk.start, chunk.end, out);
    }

    written = written && copy (chunks.getFormEnd(), chunks.getFileSize(), out);
    return written ? juce::String() : juce::String ("the tagged file cannot be written");
}

bool WaveBextWriter::writeBext (const BextChunk& bext, juce::OutputStream& out) const
{
    const auto bodySize = bextBodySize();
    const auto& fixedPart = bext.getFixedPart();
    bool written = writeHeader (out, "bext", (juce::uint32) bodySize) && out.write (fixedPart.getData(), fixedPart.getSize());

    // The coding history, as it was.
    if (existing != nullptr)
        written = written && copy (existing->header.bodyStart + BextChunk::fixedSize, existing->header.bodyStart + bodySize, out);

    // The pad byte is not counted in the chunk's size.
    return written && ((bodySize & 1) == 0 || out.writeByte (0));
}

// Eight bytes replace eight, so the chunk keeps its length and later offsets do not move.
bool WaveBextWriter::writeDs64 (const WaveChunkList::Chunk& chunk, juce::int64 formSize, juce::OutputStream& out) const
{
    // The form's size is the ds64 chunk's first value; the rest is copied as it was.
    return copy (chunk.start, chunk.header.bodyStart, out) && out.writeInt64 (formSize)
           && copy (chunk.header.bodyStart + 8, chunk.end, out);
}

bool WaveBextWriter::copy (juce::int64 start, juce::int64 end, juce::OutputStream& out) const
{
    // An empty or reversed range is no error: it occurs when the old chunk had no coding history
    // or nothing follows the form.
    if (start >= end)
        return true;

    if (! original.setPosition (start))
        return false;

    juce::HeapBlock<char> buffer (copyBlockBytes);

    for (auto left = end - start; left > 0; )
    {
        const auto bytes = (int) juce::jmin (left, (juce::int64) copyBlockBytes);
        // The ranges come from the chunk list, so a short read means the file cannot be copied
        // whole.
        if (original.read (buffer.get(), bytes) != bytes || ! out.write (buffer.get(), (size_t) bytes))
            return false;
        left -= bytes;
    }

    return true;
}
