#include "reading/AudioFileOpener.h"
#include "tagging/StatedLoudnessReader.h"

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <unistd.h>

// Feeds arbitrary bytes through zevo-measure's reading path: its own readers
// for WAV, AIFF, FLAC and Ogg Vorbis, and FFmpeg's libraries for everything
// else. Reads the audio as a measurement does, and aborts when an uncompressed
// file claims more audio than its bytes hold, or when a file is refused
// without a reason. Reads what the bytes state of their loudness, too, as a
// file of each kind TagLib tells by its name.
namespace
{
    // Enough to reach every part of a small file; a tiny FLAC can decode to hours.
    constexpr juce::int64 mostFramesRead = 1 << 20;
    constexpr int blockSize = 4096;

    const char* const taggedKinds[] { ".wav", ".flac", ".ogg", ".opus", ".mp3", ".m4a", ".wv", ".ape", ".aiff" };

    void readStatement (const std::uint8_t* data, std::size_t size)
    {
        juce::MemoryInputStream stream (data, size, false);
        StatedLoudnessReader::readBext (stream);

        const auto kind = size > 0 ? taggedKinds[data[size - 1] % std::size (taggedKinds)] : taggedKinds[0];
        const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                              .getChildFile ("zevo-fuzz-" + juce::String ((int) ::getpid()) + kind);
        file.replaceWithData (data, size);
        StatedLoudnessReader::read (file);
        file.deleteFile();
    }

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

// libvorbisfile 1.3.7 leaks 8 bytes while it refuses some streams
// (audio-corpus/vorbis-open-leak.ogg; a plain ov_fopen on it leaks the same).
// The leak is the library's and ends with the worker process that met it, but
// it would stop the fuzzer: leaks allocated inside that library are not
// reported here. Its stack ends in the library, which has no frame pointers,
// so the library is all a suppression can name. The test suite's ASan build
// reads Ogg Vorbis files without it, so a reader that forgot to release a
// stream is still found there.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libvorbisfile.so\n";
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    readStatement (data, size);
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

    reader.getChannelLayout();
    readAll (reader);
    reader.getDamage();
    reader.getShortfall();
    return 0;
}
