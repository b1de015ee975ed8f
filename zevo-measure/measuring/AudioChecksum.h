#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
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
    // Each channel's samples are summed in turn into independent lanes, so
    // that the sums of neighbouring samples do not wait for one another.
    static constexpr size_t laneCount = 4;
    using Lanes = std::array<std::uint64_t, laneCount>;

    std::vector<Lanes> channelLanes;
    std::uint64_t frames = 0;
};
