/*
 * Walks the chunks of an AIFF or AIFF-C file once, keeping the format from COMM and the place of
 * the sound from SSND, and joins the two only after the loop. A refusal ends the walk with a
 * PcmLayout that carries the reason. readCommon fills the layout from the big-endian fields, and
 * compressionProblem adjusts byte order and encoding before the format as a whole is checked.
 */
#include "AiffHeader.h"

#include <cmath>
#include <optional>

namespace
{
    constexpr juce::int64 plainCommonSize = 18;
    constexpr juce::int64 compressedCommonSize = 22;

    const char* const commonChunk = "the COMM chunk";
}

PcmLayout AiffHeader::read (juce::InputStream& stream)
{
    const auto fileSize = stream.getTotalLength();
    ChunkHeader form;
    char type[4] {};

    if (! form.read (stream, true) || stream.read (type, 4) != 4 || ! form.is ("FORM")
        || ! (std::memcmp (type, "AIFF", 4) == 0 || std::memcmp (type, "AIFC", 4) == 0))
        return PcmLayout::refused ("not an AIFF file");

    const bool compressed = std::memcmp (type, "AIFC", 4) == 0;
    std::optional<PcmLayout> layout;
    std::optional<ChunkHeader> sound;
    juce::int64 soundOffset = 0;
    ChunkHeader chunk;

    // The sound data may come before the COMM chunk; a sound chunk that runs past
    // the end of the file is a recording cut short, and nothing can follow it.
    while (chunk.read (stream, true))
    {
        if (chunk.is ("SSND"))
        {
            if (sound)
                return PcmLayout::refused ("the file has two SSND chunks");

            // The body opens with two four-byte fields, the offset and the block size, before any
            // audio; later sums subtract these 8 bytes and rely on this check.
            if (chunk.size < 8)
                return PcmLayout::refused ("the SSND chunk has " + juce::String (chunk.size) + " bytes, fewer than its own fields");

            sound = chunk;
            // Going through uint32 keeps an offset of 2^31 or more positive, so the range check
            // after the loop can refuse it.
            soundOffset = (juce::int64) (juce::uint32) stream.readIntBigEndian();

            if (chunk.overruns (fileSize))
                break;
        }
        else if (chunk.overruns (fileSize))
            return PcmLayout::refused (chunk.overrunProblem (fileSize));
        else if (chunk.is ("COMM"))
        {
            if (layout)
                return PcmLayout::refused ("the file has two COMM chunks");

            layout = readCommon (stream, chunk, compressed);
            if (layout->problem.isNotEmpty())
                return *layout;
        }

        // Jumps from the header, not from wherever the fields were read to: a body of 5 bytes at
        // position 20 leads to the next header at 26, pad byte included.
        if (! stream.setPosition (chunk.paddedEnd()))
            break;
    }

    if (! layout)
        return PcmLayout::refused ("the file has no COMM chunk");

    // Only a file without audio may leave the sound data out.
    if (! sound)
        return layout->claimedFrames == 0 ? *layout : PcmLayout::refused ("the file has no SSND chunk");

    if (soundOffset > sound->size - 8)
        return PcmLayout::refused ("the SSND chunk puts its audio " + juce::String (soundOffset) + " bytes in, past its own end");

    // The count from COMM is put aside because it is written back after setData and also limits
    // the frames. A file whose data has room for 1000 frames but claims 900 is read as 900.
    const auto claimedFrames = layout->claimedFrames;
    // With a body at 54, a size of 1008 and an offset of 0, the audio starts at 62 and has 1000
    // bytes.
    layout->setData (sound->bodyStart + 8 + soundOffset, sound->size - 8 - soundOffset, fileSize);
    layout->frames = juce::jmin (layout->frames, claimedFrames);
    layout->claimedFrames = claimedFrames;
    return *layout;
}

PcmLayout AiffHeader::readCommon (juce::InputStream& stream, const ChunkHeader& chunk, bool compressed)
{
    const auto needed = compressed ? compressedCommonSize : plainCommonSize;
    if (chunk.size < needed)
        return PcmLayout::refused (juce::String (commonChunk) + " has " + juce::String (chunk.size) + " bytes, fewer than the "
                                   + juce::String (needed) + " it needs");

    unsigned char fields[compressedCommonSize] {};
    // The caller has checked that the chunk lies within the file, and the size check above that it
    // holds these fields. Longer chunks, such as those with a compression name, are read only this
    // far.
    stream.read (fields, (int) needed);

    PcmLayout layout;
    layout.channels = (int) juce::ByteOrder::bigEndianShort (fields);
    layout.claimedFrames = (juce::int64) juce::ByteOrder::bigEndianInt (fields + 2);
    layout.bitsPerSample = (int) juce::ByteOrder::bigEndianShort (fields + 6);
    layout.sampleRate = extendedToDouble (fields + 8);
    layout.bigEndian = true;

    if (compressed)
        layout.problem = compressionProblem (reinterpret_cast<const char*> (fields + 18), layout);

    // A compression problem is kept as the reason; the general check runs only when there is none,
    // and by then sees the final encoding.
    if (layout.problem.isEmpty())
        layout.problem = layout.formatProblem (commonChunk);

    return layout;
}

juce::String AiffHeader::compressionProblem (const char* type, PcmLayout& layout)
{
    const auto name = juce::String (type, 4);

    if (name == "NONE" || name == "twos")
        return {};

    if (name == "sowt")
    {
        // This type holds the same integers as plain AIFF but with the low byte first, so only the
        // sample order changes; the header fields stay big-endian.
        layout.bigEndian = false;
        return {};
    }

    if (name == "fl32" || name == "FL32" || name == "fl64" || name == "FL64")
    {
        layout.encoding = PcmLayout::Encoding::floatingPoint;
        // The type fixes the width, so a COMM chunk that says 16 bits for fl32 contradicts itself
        // and is refused.
        const int width = name.endsWith ("32") ? 32 : 64;
        return layout.bitsPerSample == width ? juce::String()
                                             : juce::String (commonChunk) + " says " + juce::String (layout.bitsPerSample)
                                                   + " bits per sample for " + name + " samples";
    }

    return juce::String (commonChunk) + " names compression " + ChunkHeader::quote (type) + ", which cannot be read";
}

double AiffHeader::extendedToDouble (const unsigned char* bytes)
{
    // 80-bit IEEE extended: sign and 15-bit exponent, then a 64-bit mantissa with an explicit integer bit.
    const int exponent = ((bytes[0] & 0x7f) << 8) | bytes[1];
    juce::uint64 mantissa = 0;

    for (int i = 2; i < 10; ++i)
        mantissa = (mantissa << 8) | bytes[i];

    // This exponent marks infinity or not-a-number, neither of which is a rate.
    if (exponent == 0x7fff)
        return std::nan ("");

    // The mantissa counts as an integer here, hence the extra 63. For 44100 Hz the exponent is
    // 16398 and the mantissa 44100 * 2^48, so the scale is 2^-48 and the result 44100.
    const double magnitude = std::ldexp ((double) mantissa, exponent - 16383 - 63);
    return (bytes[0] & 0x80) != 0 ? -magnitude : magnitude;
}
