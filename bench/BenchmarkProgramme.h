#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <ctime>
#include <random>

/** What the offline benchmarks measure, and how they time it. */
namespace BenchmarkProgramme
{
    constexpr double sampleRate = 48000.0;
    constexpr int channels = 2;
    constexpr int totalFrames = 10 * 60 * 48000;

    /** Ten minutes of 48 kHz stereo noise with a slowly changing level. */
    inline juce::AudioBuffer<float> makeNoise()
    {
        juce::AudioBuffer<float> audio (channels, totalFrames);
        std::mt19937 random (42);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

        for (int f = 0; f < totalFrames; ++f)
        {
            const float level = 0.05f + 0.25f * (float) std::abs (std::sin (f / sampleRate * 0.3));
            for (int c = 0; c < channels; ++c)
                audio.setSample (c, f, level * noise (random));
        }
        return audio;
    }

    /** Processor time of the whole process, which other programs on a shared machine do not inflate. */
    template <typename Run>
    double cpuSecondsOf (Run&& run)
    {
        const auto start = std::clock();
        run();
        return (double) (std::clock() - start) / CLOCKS_PER_SEC;
    }
}
