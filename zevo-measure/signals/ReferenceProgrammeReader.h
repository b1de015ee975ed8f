#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** The built-in reference programme, generated on the fly: a 1 kHz sine at
    -23 dBFS in both channels of a 48 kHz stereo stream, 20 s long. A meter
    that follows BS.1770 reads it as -23.0 LUFS. */
class ReferenceProgrammeReader : public juce::AudioFormatReader
{
public:
    static constexpr double rate = 48000.0;
    static constexpr double frequency = 1000.0;
    static constexpr double levelDbfs = -23.0;
    static constexpr double durationSeconds = 20.0;

    ReferenceProgrammeReader();

    static juce::String getDescription();

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;
};
