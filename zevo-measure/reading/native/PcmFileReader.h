#pragma once

#include "reading/checked/CheckedAudioReader.h"
#include "PcmLayout.h"

#include <vector>

/** Reads the samples of an uncompressed WAV or AIFF file whose header has been
    checked, as floating point, and never past the audio the file holds. */
class PcmFileReader : public CheckedAudioReader
{
public:
    /** Takes ownership of the stream. */
    PcmFileReader (juce::InputStream* sourceStream, const juce::String& nameOfFormat, const PcmLayout&);

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

    /** Converts frames of raw bytes into the channels that are asked for. */
    using Converter = void (*) (const char* bytes, int frames, int bytesPerFrame, float* const* channels, int numChannels);

private:
    static Converter converterFor (const PcmLayout&);

    PcmLayout layout;
    Converter convert;
    juce::HeapBlock<char> bytes;
    int framesPerRead;
    std::vector<float*> targets;
};
