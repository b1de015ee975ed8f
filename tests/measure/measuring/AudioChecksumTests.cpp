/*
 * Checks that the audio checksum depends on the samples alone: the same audio cut into blocks of
 * any tested size gives one value, and each small change to the audio gives another.
 */
#include "TestSignals.h"
#include "measuring/AudioChecksum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
    std::uint64_t checksumInBlocks (const juce::AudioBuffer<float>& audio, int blockFrames)
    {
        AudioChecksum checksum (audio.getNumChannels());
        juce::AudioBuffer<float> block (audio.getNumChannels(), blockFrames);

        for (int start = 0; start < audio.getNumSamples(); start += blockFrames)
        {
            // The last block may be short: 10000 frames in blocks of 4096 end with 1808. The rest
            // of the buffer then holds old samples, so add must be told the count.
            const auto frames = std::min (blockFrames, audio.getNumSamples() - start);
            for (int c = 0; c < audio.getNumChannels(); ++c)
                block.copyFrom (c, 0, audio, c, start, frames);
            checksum.add (block, frames);
        }

        return checksum.value();
    }
}

TEST (AudioChecksum, DependsOnEverySampleAndNotOnTheBlocks)
{
    auto audio = testsignals::sine (2, 10000, 48000.0, 997.0, 0.3f);
    // Makes the channels differ; with equal channels, swapping them would change nothing.
    audio.applyGain (1, 0, audio.getNumSamples(), 0.5f);
    const auto whole = checksumInBlocks (audio, 10000);

    for (const int blockFrames : { 1, 7, 4096, 65536 })
        EXPECT_EQ (checksumInBlocks (audio, blockFrames), whole) << blockFrames;

    // Each change starts from a fresh copy. Negative zero equals zero under ==, so only a checksum
    // over the bits can tell them apart.
    struct Change { const char* what; std::function<void (juce::AudioBuffer<float>&)> apply; };
    const Change changes[] {
        { "one sample's last bit", [] (auto& a) { a.setSample (1, 5000, std::nextafter (a.getSample (1, 5000), 1.0f)); } },
        { "negative zero for zero", [] (auto& a) { a.setSample (0, 0, -0.0f); } },
        { "the channels swapped", [] (auto& a) { juce::AudioBuffer<float> copy (a); a.copyFrom (0, 0, copy, 1, 0, a.getNumSamples()); a.copyFrom (1, 0, copy, 0, 0, a.getNumSamples()); } },
        { "one frame less", [] (auto& a) { a.setSize (2, a.getNumSamples() - 1, true); } },
    };

    for (const auto& change : changes)
    {
        juce::AudioBuffer<float> changed (audio);
        change.apply (changed);
        EXPECT_NE (checksumInBlocks (changed, 4096), whole) << change.what;
    }
}
