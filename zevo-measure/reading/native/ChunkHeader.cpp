/*
 * Reads the eight-byte chunk headers and words the messages about them, with sizes widened to 64
 * bits so that those above 2^31 stay positive.
 */
#include "ChunkHeader.h"

#include <algorithm>

bool ChunkHeader::read (juce::InputStream& stream, bool bigEndianSize)
{
    // Taken before the reads move the stream: a header at 12 has its body at 20.
    bodyStart = stream.getPosition() + 8;

    if (stream.read (id, 4) != 4)
        return false;

    char sizeBytes[4];
    if (stream.read (sizeBytes, 4) != 4)
        return false;

    size = bigEndianSize ? (juce::int64) juce::ByteOrder::bigEndianInt (sizeBytes)
                         : (juce::int64) juce::ByteOrder::littleEndianInt (sizeBytes);
    return true;
}

juce::String ChunkHeader::describe() const
{
    return "the " + quote (id) + " chunk";
}

juce::String ChunkHeader::quote (const char* fourCharacters)
{
    const bool printable = std::all_of (fourCharacters, fourCharacters + 4, [] (char c) { return c >= 0x20 && c < 0x7f; });
    return printable ? "'" + juce::String (fourCharacters, 4) + "'"
                     : "0x" + juce::String::toHexString (fourCharacters, 4, 0);
}

juce::String ChunkHeader::overrunProblem (juce::int64 fileSize) const
{
    // A body that would start beyond the end of the file is reported as having 0 bytes, not a
    // negative count.
    return describe() + " claims " + juce::String (size) + " bytes, but only "
           + juce::String (juce::jmax ((juce::int64) 0, fileSize - bodyStart)) + " follow it in the file";
}
