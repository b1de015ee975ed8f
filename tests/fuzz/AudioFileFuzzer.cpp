#include "reading/AudioFileOpener.h"

#include <cstdint>
#include <cstdlib>

// Feeds arbitrary bytes through zevo-measure's reading path for WAV, AIFF, FLAC
// and Ogg Vorbis, reading the audio as a measurement does, and aborts when an
// uncompressed file claims more audio than its bytes hold, or when a file is
// refused without a reason.
namespace
{
    // Enough to reach every part of a small file; a tiny FLAC can decode to hours.
    constexpr juce::int64 mostFramesRead = 1 << 20;
    constexpr int blockSize = 4096;

    bool isUncompressed (const juce::AudioFormatReader& reader)
    {
        return reader.getFormatName() == "WAV file" || reader.getFormatName() == "AIFF file";
    }

    void readAll (CheckedAudioReader& reader)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);

        for (juce::int64 position = 0; position < reader.lengthInSamples && position < mostFramesRead; position += blockSize)
            reader.read (&buffer, 0, blockSize, position, true, true);
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto opened = AudioFileOpener::open (std::make_unique<juce::MemoryInputStream> (data, size, false));

    if (opened.reader == nullptr)
    {
        if (opened.problem.isEmpty())
            std::abort();
        return 0;
    }

    auto& reader = *opened.reader;

    if (reader.numChannels < 1 || reader.lengthInSamples < 0
        || (isUncompressed (reader) && reader.lengthInSamples > (juce::int64) size))
        std::abort();

    readAll (reader);
    reader.getDamage();
    reader.getShortfall();
    return 0;
}
