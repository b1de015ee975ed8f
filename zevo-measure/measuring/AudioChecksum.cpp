/*
 * Hashes decoded audio bit for bit, so that two reads can be compared without keeping the samples.
 * Blocks go through add, which spreads a channel's samples over its lanes by their place in the
 * whole audio, and value folds the length and the lanes into one number without changing them, so
 * it can be asked for midway. ofReader does both for a complete reader.
 */
#include "AudioChecksum.h"

#include <cstring>

namespace
{
    constexpr std::uint64_t seed = 0xcbf29ce484222325ull;
    constexpr std::uint64_t multiplier = 0x9e3779b97f4a7c15ull;
    constexpr int readBlockFrames = 65536;

    std::uint64_t bitsOf (float sample)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &sample, sizeof (bits));
        return bits;
    }

    std::uint64_t mix (std::uint64_t sum, std::uint64_t word)
    {
        // The multiplication carries changes only towards the high bits, so the shift folds them
        // back into the low ones. Each result feeds the next step, which makes the order of the
        // words count.
        sum = (sum ^ word) * multiplier;
        return sum ^ (sum >> 29);
    }
}

AudioChecksum::AudioChecksum (int channels)
{
    Lanes fresh;
    fresh.fill (seed);
    channelLanes.assign ((size_t) channels, fresh);
}

void AudioChecksum::add (const juce::AudioBuffer<float>& audio, int frameCount)
{
    // After 6 frames the next sample belongs in lane 6 % 4 = 2, however those 6 were split into
    // blocks.
    const auto firstLane = (size_t) (frames % laneCount);

    for (size_t c = 0; c < channelLanes.size() && (int) c < audio.getNumChannels(); ++c)
    {
        const auto* samples = audio.getReadPointer ((int) c);
        auto lanes = channelLanes[c];
        int f = 0;

        // Up to the first frame whose place in the audio starts a round of the lanes.
        for (auto lane = firstLane; f < frameCount && lane != 0; ++f, lane = (lane + 1) % laneCount)
            lanes[lane] = mix (lanes[lane], bitsOf (samples[f]));

        for (; f + (int) laneCount <= frameCount; f += (int) laneCount)
            for (size_t lane = 0; lane < laneCount; ++lane)
                lanes[lane] = mix (lanes[lane], bitsOf (samples[f + (int) lane]));

        // Lane 0 is right here: either the loops above stopped at the start of a round, or no
        // frames are left.
        for (size_t lane = 0; f < frameCount; ++f, ++lane)
            lanes[lane] = mix (lanes[lane], bitsOf (samples[f]));

        channelLanes[c] = lanes;
    }

    // Advanced after the channel loop, because firstLane has to be the same for each channel of a
    // block.
    frames += (std::uint64_t) frameCount;
}

std::uint64_t AudioChecksum::value() const
{
    auto whole = mix (seed, frames);
    for (const auto& lanes : channelLanes)
        for (const auto sum : lanes)
            whole = mix (whole, sum);
    return whole;
}

std::uint64_t AudioChecksum::ofReader (juce::AudioFormatReader& reader)
{
    AudioChecksum checksum ((int) reader.numChannels);
    juce::AudioBuffer<float> buffer ((int) reader.numChannels, readBlockFrames);

    // A decoder that finds the audio ending early says so by shortening the
    // reader; one that finds more than the container states, by lengthening it.
    for (juce::int64 position = 0; position < reader.lengthInSamples;)
    {
        const auto frames = (int) juce::jmin ((juce::int64) readBlockFrames, reader.lengthInSamples - position);
        reader.read (&buffer, 0, frames, position, true, true);

        // The length is read again, since the read itself may have changed it.
        const auto framesRead = (int) juce::jmin ((juce::int64) frames, reader.lengthInSamples - position);
        if (framesRead <= 0)
            break;

        checksum.add (buffer, framesRead);
        position += framesRead;
    }

    return checksum.value();
}
