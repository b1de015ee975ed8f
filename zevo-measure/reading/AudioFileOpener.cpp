#include "AudioFileOpener.h"

#include "AiffHeader.h"
#include "FlacFileReader.h"
#include "PcmFileReader.h"
#include "VorbisFileReader.h"
#include "WavHeader.h"

namespace
{
    const char* const notAudio = "not a readable WAV, AIFF, FLAC or Ogg file";

    bool startsWith (const char* bytes, int count, const char* tag, int offset = 0)
    {
        const auto length = (int) std::strlen (tag);
        return count >= offset + length && std::memcmp (bytes + offset, tag, (size_t) length) == 0;
    }
}

AudioFileOpener::Opened AudioFileOpener::open (const juce::File& file)
{
    if (! file.existsAsFile())
        return { nullptr, "no such file" };

    auto stream = std::make_unique<juce::FileInputStream> (file);
    if (! stream->openedOk())
        return { nullptr, "cannot be opened: " + stream->getStatus().getErrorMessage() };

    return open (std::unique_ptr<juce::InputStream> (std::move (stream)));
}

AudioFileOpener::Opened AudioFileOpener::open (std::unique_ptr<juce::InputStream> stream)
{
    char start[12] {};
    const int count = stream->read (start, sizeof (start));
    stream->setPosition (0);

    if ((startsWith (start, count, "RIFF") || startsWith (start, count, "RF64")) && startsWith (start, count, "WAVE", 8))
        return openUncompressed<WavHeader> (std::move (stream), "WAV file");

    if (startsWith (start, count, "FORM") && (startsWith (start, count, "AIFF", 8) || startsWith (start, count, "AIFC", 8)))
        return openUncompressed<AiffHeader> (std::move (stream), "AIFF file");

    if (startsWith (start, count, "fLaC") || startsWith (start, count, "ID3"))
        return openDecoded<FlacFileReader> (std::move (stream));

    if (startsWith (start, count, "OggS"))
        return openDecoded<VorbisFileReader> (std::move (stream));

    return { nullptr, notAudio };
}

template <typename Header>
AudioFileOpener::Opened AudioFileOpener::openUncompressed (std::unique_ptr<juce::InputStream> stream, const juce::String& formatName)
{
    const auto layout = Header::read (*stream);

    if (layout.problem.isNotEmpty())
        return { nullptr, layout.problem };

    return { std::make_unique<PcmFileReader> (stream.release(), formatName, layout), {} };
}

template <typename Reader>
AudioFileOpener::Opened AudioFileOpener::openDecoded (std::unique_ptr<juce::InputStream> stream)
{
    auto reader = std::make_unique<Reader> (stream.release());

    if (reader->getProblem().isNotEmpty())
        return { nullptr, reader->getProblem() };

    return { std::move (reader), {} };
}
