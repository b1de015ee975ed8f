/*
 * Chooses a reader by the first bytes of a stream and hands the stream over to it. open() lets
 * recognise() look, rewinds, and goes to openUncompressed() for formats whose header alone gives
 * the layout, or to openDecoded() for those with a decoder. Ownership of the stream moves along
 * this path into the reader. A failure comes back as a null reader with a text, not as an
 * exception.
 */
#include "AudioFileOpener.h"

#include "reading/ffmpeg/FFmpegFileReader.h"
#include "reading/native/AiffHeader.h"
#include "reading/native/FlacFileReader.h"
#include "reading/native/PcmFileReader.h"
#include "reading/native/VorbisFileReader.h"
#include "reading/native/WavHeader.h"

namespace
{
    // The RIFF and AIFF tags end at byte 12. The Vorbis tag ends at byte 35 when the first Ogg
    // page has one segment: 27 header bytes, 1 table byte and 7 for the tag.
    constexpr int headerBytes = 64;

    // Compares only within the count bytes really read, so a very short stream matches nothing
    // instead of matching leftover zeros.
    bool startsWith (const char* bytes, int count, const char* tag, int offset = 0)
    {
        const auto length = (int) std::strlen (tag);
        return count >= offset + length && std::memcmp (bytes + offset, tag, (size_t) length) == 0;
    }

    /** An Ogg stream whose first packet is a Vorbis identification header. */
    bool isOggVorbis (const char* bytes, int count)
    {
        // Byte 26 holds the number of entries in the page's segment table, one byte each, and the
        // packet follows the table: with 1 entry it starts at 28. The cast keeps counts above 127
        // from turning negative. When too little was read, the packet is put at count, where no
        // tag can match.
        const int firstPacket = count > 26 ? 27 + (unsigned char) bytes[26] : count;
        return startsWith (bytes, count, "OggS") && startsWith (bytes, count, "\x01vorbis", firstPacket);
    }

    /** Whether the bytes after the ID3v2 tag at the stream's start are a FLAC stream. */
    bool isFlacAfterId3 (const char* bytes, int count, juce::InputStream& stream)
    {
        if (! startsWith (bytes, count, "ID3") || count < 10)
            return false;

        // The tag's own size leaves out its 10-byte header and, where flag 0x10 is set, its
        // 10-byte footer.
        juce::int64 tagSize = 10 + ((bytes[5] & 0x10) != 0 ? 10 : 0);
        // The size is stored as four bytes of 7 bits, highest first: 0, 0, 2, 1 gives 2 * 128 + 1
        // = 257, so without a footer the marker is looked for at byte 267.
        for (int k = 6; k < 10; ++k)
            tagSize += (juce::int64) (bytes[k] & 0x7f) << (7 * (9 - k));

        char marker[4] {};
        const bool read = stream.setPosition (tagSize) && stream.read (marker, 4) == 4;
        return read && startsWith (marker, 4, "fLaC");
    }
}

AudioFileOpener::Opened AudioFileOpener::open (const juce::File& file, int audioStream)
{
    if (! file.existsAsFile())
        return { nullptr, "no such file" };

    auto stream = std::make_unique<juce::FileInputStream> (file);
    if (! stream->openedOk())
        return { nullptr, "cannot be opened: " + stream->getStatus().getErrorMessage() };

    return open (std::unique_ptr<juce::InputStream> (std::move (stream)), audioStream);
}

AudioFileOpener::Opened AudioFileOpener::open (std::unique_ptr<juce::InputStream> stream, int audioStream)
{
    const auto kind = recognise (*stream);
    // recognise() has read the start and may have jumped behind an ID3 tag, while the readers
    // begin at the stream's first byte.
    stream->setPosition (0);

    if (kind == Kind::other)
        return openDecoded<FFmpegFileReader> (std::move (stream), audioStream);

    // The tool's own formats hold one audio stream.
    if (audioStream != 1)
        return { nullptr, "has 1 audio stream, not an audio stream " + juce::String (audioStream) };

    if (kind == Kind::wav)
        return openUncompressed<WavHeader> (std::move (stream), "WAV file");

    if (kind == Kind::aiff)
        return openUncompressed<AiffHeader> (std::move (stream), "AIFF file");

    if (kind == Kind::flac)
        return openDecoded<FlacFileReader> (std::move (stream));

    return openDecoded<VorbisFileReader> (std::move (stream));
}

AudioFileOpener::Opened AudioFileOpener::openUnseekable (std::unique_ptr<juce::InputStream> stream, int audioStream)
{
    // The contents are not examined here: bytes read for that could not be put back on a stream
    // that cannot seek.
    return openDecoded<FFmpegFileReader> (std::move (stream), audioStream);
}

AudioFileOpener::Kind AudioFileOpener::recognise (juce::InputStream& stream)
{
    char start[headerBytes] {};
    const int count = stream.read (start, sizeof (start));

    // RIFF is only a container, so the type at byte 8 decides; an AVI file, also RIFF, goes on to
    // FFmpeg.
    if ((startsWith (start, count, "RIFF") || startsWith (start, count, "RF64")) && startsWith (start, count, "WAVE", 8))
        return Kind::wav;

    if (startsWith (start, count, "FORM") && (startsWith (start, count, "AIFF", 8) || startsWith (start, count, "AIFC", 8)))
        return Kind::aiff;

    // An ID3 tag alone proves nothing, as MP3 files carry it too; without the FLAC marker behind
    // it the stream ends up as other.
    if (startsWith (start, count, "fLaC") || isFlacAfterId3 (start, count, stream))
        return Kind::flac;

    if (isOggVorbis (start, count))
        return Kind::vorbis;

    return Kind::other;
}

template <typename Header>
AudioFileOpener::Opened AudioFileOpener::openUncompressed (std::unique_ptr<juce::InputStream> stream, const juce::String& formatName)
{
    const auto layout = Header::read (*stream);

    if (layout.problem.isNotEmpty())
        return { nullptr, layout.problem };

    // The header had to be read before this, since release() gives the stream up to the reader.
    return { std::make_unique<PcmFileReader> (stream.release(), formatName, layout), {} };
}

template <typename Reader, typename... Options>
AudioFileOpener::Opened AudioFileOpener::openDecoded (std::unique_ptr<juce::InputStream> stream, Options... options)
{
    // A constructor cannot return a failure, so the reader is built first and then asked for its
    // problem; a reader with one is destroyed on return.
    auto reader = std::make_unique<Reader> (stream.release(), options...);

    if (reader->getProblem().isNotEmpty())
        return { nullptr, reader->getProblem() };

    return { std::move (reader), {} };
}
