#pragma once

#include "reading/checked/BlockDecodingReader.h"

#include <vorbis/vorbisfile.h>

/** Reads an Ogg Vorbis stream through libvorbisfile itself, so that every gap
    in the stream is counted: JUCE's own Ogg reader takes the first one for the
    end and makes silence of the rest. */
class VorbisFileReader : public BlockDecodingReader
{
public:
    /** Takes ownership of the stream and reads the stream's headers; a reader
        that cannot be used says why in getProblem(). */
    explicit VorbisFileReader (juce::InputStream* sourceStream);
    ~VorbisFileReader() override;

private:
    bool moveTo (juce::int64 frame) override;
    bool decodeMore() override;
    void copyPending (int channel, int first, int count, float* destination) const override;
    void noteLostAudio (long framesDecoded);

    static size_t readBytes (void* buffer, size_t size, size_t count, void* source);
    static int seekBytes (void* source, ogg_int64_t offset, int origin);
    static long tellBytes (void* source);

    OggVorbis_File file {};
    bool opened = false;
    bool gapReported = false;
    juce::int64 streamPosition = 0;

    /** The channels of the packet decoded last, as libvorbisfile keeps them until the next read. */
    float** decoded = nullptr;
};
