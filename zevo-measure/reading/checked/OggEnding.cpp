/*
 * Searches backwards through the file's tail for a page header whose stated size reaches exactly
 * to the end of the file, then reads that page's end-of-stream flag.
 */
#include "OggEnding.h"

#include <vector>

namespace
{
    constexpr int headerSize = 27;
    // 27 + 255 + 65025 = 65307 bytes, so a tail of this length holds even the largest last page
    // whole.
    constexpr int largestPage = headerSize + 255 + 255 * 255;
    constexpr int endOfStreamFlag = 0x04;

    /** The page's size when a whole page header starts at offset, or 0. */
    size_t pageSize (const std::vector<unsigned char>& bytes, size_t offset)
    {
        if (offset + headerSize > bytes.size() || std::memcmp (bytes.data() + offset, "OggS", 4) != 0)
            return 0;

        const size_t segments = bytes[offset + 26];
        if (offset + headerSize + segments > bytes.size())
            return 0;

        size_t size = headerSize + segments;
        // The table gives each segment's length: segments of 255 and 10 bytes make a page of 27 +
        // 2 + 265 = 294 bytes.
        for (size_t k = 0; k < segments; ++k)
            size += bytes[offset + headerSize + k];

        return size;
    }
}

bool OggEnding::isComplete (juce::InputStream& stream)
{
    const auto length = stream.getTotalLength();
    if (length < 0)
        return true;

    const auto position = stream.getPosition();
    const auto start = juce::jmax ((juce::int64) 0, length - largestPage);
    std::vector<unsigned char> tail ((size_t) (length - start));
    const bool read = stream.setPosition (start) && stream.read (tail.data(), (int) tail.size()) == (int) tail.size();
    // Put back even when the read failed, because the demuxer reads from the same stream.
    stream.setPosition (position);

    if (! read)
        return false;

    // The last page is the one that ends exactly where the file ends.
    for (size_t offset = tail.size() >= headerSize ? tail.size() - headerSize + 1 : 0; offset-- > 0;)
        if (pageSize (tail, offset) == tail.size() - offset)
            return (tail[offset + 5] & endOfStreamFlag) != 0;

    return false;
}

juce::String OggEnding::cutAt (juce::int64 frame, double sampleRate)
{
    if (frame <= 0)
        return "the Ogg stream is cut: its last page is missing";

    return "the Ogg stream is cut: it ends at " + juce::String ((double) frame / sampleRate, 1) + " s without its last page";
}
