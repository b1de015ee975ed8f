#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <vector>

/** A checksum of decoded audio: its channels' samples bit for bit, in order,
    and its length, whatever the blocks it is fed in. Two reads of the same
    audio give the same value; a changed sample, channel or length another. */
class AudioChecksum
{
public:
    explicit AudioChecksum (int channels);

    void add (const juce::AudioBuffer<float>&, int frames);

    std::uint64_t value() const;

    /** Reads the whole of the reader's audio, as a measurement reads it. */
    static std::uint64_t ofReader (juce::AudioFormatReader&);

private:
    std::vector<std::uint64_t> channelSums;
    std::uint64_t frames = 0;
};
