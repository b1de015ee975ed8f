/*
 * Walks the chunks of a WAVE file in order and returns at the data chunk with a layout that says
 * where the samples lie. The format chunk must come first, because its frame size turns the byte
 * count of the data into frames. In an RF64 file the ds64 chunk may supply that byte count.
 * Whatever cannot be read ends the walk with a PcmLayout whose problem is set, so callers must
 * look at that field before using the others.
 */
#include "WavHeader.h"

#include <optional>

namespace
{
    constexpr int pcmTag = 1;
    constexpr int floatTag = 3;
    constexpr int extensibleTag = 0xfffe;
    constexpr juce::int64 plainFormatSize = 16;
    // The valid bits stand at offset 18, the speaker mask at 20, the sub-format tag at 24 and its
    // 14 further GUID bytes at 26, which ends at 40.
    constexpr juce::int64 extensibleFormatSize = 40;

    // The sub-format GUID of an extensible format is the plain tag followed by these bytes.
    constexpr unsigned char guidTail[] { 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };

    const char* const formatChunk = "the format chunk";

    // Gives 0 to 65535 and does not check the block's size; the caller makes sure that two bytes
    // exist at the offset.
    int shortAt (const juce::MemoryBlock& block, int offset)
    {
        return (int) juce::ByteOrder::littleEndianShort (static_cast<const char*> (block.getData()) + offset);
    }

    juce::uint32 intAt (const juce::MemoryBlock& block, int offset)
    {
        return juce::ByteOrder::littleEndianInt (static_cast<const char*> (block.getData()) + offset);
    }
}

PcmLayout WavHeader::read (juce::InputStream& stream)
{
    const auto fileSize = stream.getTotalLength();
    ChunkHeader riff;
    char wave[4] {};

    // The order of the tests matters: each read moves the stream, and the form type follows
    // directly after the first chunk header.
    if (! riff.read (stream, false) || stream.read (wave, 4) != 4 || std::memcmp (wave, "WAVE", 4) != 0
        || ! (riff.is ("RIFF") || riff.is ("RF64")))
        return PcmLayout::refused ("not a WAVE file");

    const bool rf64 = riff.is ("RF64");
    // Stays at -1 until a ds64 chunk has been read.
    juce::int64 rf64DataSize = -1;
    std::optional<PcmLayout> layout;
    ChunkHeader chunk;

    while (chunk.read (stream, false))
    {
        // Handled before the overrun check, because a cut-off data chunk is still readable. If it
        // claims 1000 bytes, the file holds 600 and a frame takes 4, setData() gives 250 claimed
        // frames and 150 present.
        if (chunk.is ("data"))
        {
            if (! layout)
                return PcmLayout::refused ("the data chunk comes before the format chunk");

            // In RF64 this 32-bit size is a marker that the real one is in ds64. Any other size is
            // taken as it stands.
            const bool sizeInDs64 = rf64 && chunk.size == 0xffffffff;
            if (sizeInDs64 && rf64DataSize < 0)
                return PcmLayout::refused ("the RF64 file has no ds64 chunk with the size of its data");

            layout->setData (chunk.bodyStart, sizeInDs64 ? rf64DataSize : chunk.size, fileSize);
            return *layout;
        }

        if (chunk.overruns (fileSize))
            return PcmLayout::refused (chunk.overrunProblem (fileSize));

        if (chunk.is ("fmt "))
        {
            if (layout)
                return PcmLayout::refused ("the file has two format chunks");

            layout = readFormat (stream, chunk);
            // Returning here means that a stored layout has passed formatProblem(), so setData()
            // never divides by zero.
            if (layout->problem.isNotEmpty())
                return *layout;
        }
        else if (chunk.is ("ds64") && rf64 && chunk.size >= 16)
        {
            // The body starts with the 64-bit RIFF size, which is skipped; the data size follows.
            // Hence the minimum of 16 bytes.
            stream.skipNextBytes (8);
            rf64DataSize = stream.readInt64();
            // A size of 2^63 or more turns negative as a signed number; the cast prints it as the
            // file states it.
            if (rf64DataSize < 0)
                return PcmLayout::refused ("the ds64 chunk claims " + juce::String ((juce::uint64) rf64DataSize) + " bytes of data");
        }

        // Seeking to an absolute position means that no branch above has to consume its whole
        // chunk.
        if (! stream.setPosition (chunk.paddedEnd()))
            break;
    }

    return PcmLayout::refused (layout ? "the file has no data chunk" : "the file has no format chunk");
}

PcmLayout WavHeader::readFormat (juce::InputStream& stream, const ChunkHeader& chunk)
{
    if (chunk.size < plainFormatSize)
        return PcmLayout::refused (juce::String (formatChunk) + " has " + juce::String (chunk.size) + " bytes, fewer than the "
                                   + juce::String (plainFormatSize) + " every format needs");

    juce::MemoryBlock format;
    // Takes 40 bytes at most: an 18-byte chunk is read whole, and anything beyond the extensible
    // fields is left.
    stream.readIntoMemoryBlock (format, (ssize_t) juce::jmin (chunk.size, extensibleFormatSize));

    PcmLayout layout;
    const int tag = shortAt (format, 0);
    layout.channels = shortAt (format, 2);
    layout.sampleRate = (double) intAt (format, 4);
    // The byte rate at offset 8 is passed over; the frame size at 12 is kept to be checked against
    // channels and width.
    const int blockAlign = shortAt (format, 12);
    layout.bitsPerSample = shortAt (format, 14);

    if (tag == extensibleTag)
        layout.problem = subFormatProblem (format, layout);
    else if (tag == pcmTag || tag == floatTag)
        layout.encoding = tag == floatTag ? PcmLayout::Encoding::floatingPoint : PcmLayout::Encoding::signedInteger;
    else
        layout.problem = juce::String (formatChunk) + " says encoding 0x" + juce::String::toHexString (tag).paddedLeft ('0', 4)
                         + ", which is neither PCM nor floating point";

    if (layout.problem.isEmpty())
        layout.problem = layout.formatProblem (formatChunk);

    // Catches samples stored in wider containers than stated: 2 channels of 24 bits take 6 bytes,
    // so a stated 8 is refused.
    if (layout.problem.isEmpty() && blockAlign != layout.bytesPerFrame())
        layout.problem = juce::String (formatChunk) + " says " + juce::String (blockAlign) + " bytes per frame, but "
                         + juce::String (layout.channels) + " channels of " + juce::String (layout.bitsPerSample)
                         + " bits take " + juce::String (layout.bytesPerFrame());

    // WAVE stores 8-bit integers unsigned and wider ones signed.
    if (layout.encoding == PcmLayout::Encoding::signedInteger && layout.bitsPerSample == 8)
        layout.encoding = PcmLayout::Encoding::unsignedInteger;

    return layout;
}

juce::String WavHeader::subFormatProblem (const juce::MemoryBlock& format, PcmLayout& layout)
{
    // Must come first, since the reads below reach up to byte 39.
    if ((juce::int64) format.getSize() < extensibleFormatSize)
        return juce::String (formatChunk) + " is extensible but has only " + juce::String ((int) format.getSize()) + " bytes";

    const int validBits = shortAt (format, 18);
    const int subFormat = shortAt (format, 24);
    const bool knownGuid = std::memcmp (static_cast<const char*> (format.getData()) + 26, guidTail, sizeof (guidTail)) == 0;

    if (! knownGuid || (subFormat != pcmTag && subFormat != floatTag))
        return juce::String (formatChunk) + " names a sub-format that is neither PCM nor floating point";

    // Fewer valid bits than the container has are accepted, such as 20 in 24; bitsPerSample keeps
    // the container's width.
    if (validBits > layout.bitsPerSample)
        return juce::String (formatChunk) + " says " + juce::String (validBits) + " valid bits in a "
               + juce::String (layout.bitsPerSample) + "-bit sample";

    layout.encoding = subFormat == floatTag ? PcmLayout::Encoding::floatingPoint : PcmLayout::Encoding::signedInteger;
    layout.channelMask = intAt (format, 20);
    return {};
}
