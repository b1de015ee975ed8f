#pragma once

#include "CheckedAudioReader.h"
#include "DecodeDamage.h"

#include <vorbis/vorbisfile.h>

#include <vector>

/** Reads an Ogg Vorbis stream through libvorbisfile itself, so that every gap
    in the stream is counted: JUCE's own Ogg reader takes the first one for the
    end and makes silence of the rest. */
class VorbisFileReader : public CheckedAudioReader
{
public:
    /** Takes ownership of the stream and reads the stream's headers; a reader
        that cannot be used says why in getProblem(). */
    explicit VorbisFileReader (juce::InputStream* sourceStream);
    ~VorbisFileReader() override;

    const juce::String& getProblem() const { return problem; }

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

    juce::String getDamage() const override;

private:
    /** Decodes into the channels from frame nextFrame on; returns the frames
        decoded, 0 at the end of the stream. */
    int decode (float* const* destChannels, int numDestChannels, int frames);
    void noteLostAudio (long framesDecoded);

    static size_t readBytes (void* buffer, size_t size, size_t count, void* source);
    static int seekBytes (void* source, ogg_int64_t offset, int origin);
    static long tellBytes (void* source);

    OggVorbis_File file {};
    bool opened = false;
    juce::String problem;
    int errorsInARow = 0;
    bool gapReported = false;
    juce::int64 nextFrame = 0;
    juce::int64 streamPosition = 0;
    std::vector<float*> targets;
    DecodeDamage damage { "gap in the Ogg Vorbis stream", "gaps in the Ogg Vorbis stream" };
};
