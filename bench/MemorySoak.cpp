// A measurement that runs for a day: 24 hours of audio rendered offline
// through the processor, as a host bounces, with the resident memory of the
// process printed after each hour. The meter's memory must not grow with the
// duration: the figures after hour 1 and hour 24 differ by under 1 MB.
//
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEVO_BUILD_BENCHMARKS=ON -DZEVO_BUILD_TESTS=OFF
//   cmake --build build-bench --target zevo_memory_soak
//   build-bench/bench/zevo_memory_soak [hours]
//
// The audio is one minute of 48 kHz stereo noise played again and again at a
// level that changes every minute (-40 to -12 dBFS), so the gating blocks
// spread over the whole loudness scale. The exit status is 1 when the memory
// grew by 1 MB or more between hour 1 and the last hour.

#include "BenchmarkProgramme.h"
#include "processor/ZEVOLoudnessProcessor.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

namespace
{
    constexpr int callbackFrames = 1024;
    constexpr int framesPerMinute = 60 * 48000;

    long residentKilobytes()
    {
        std::ifstream status ("/proc/self/status");
        std::string line;

        while (std::getline (status, line))
            if (line.rfind ("VmRSS:", 0) == 0)
                return std::stol (line.substr (6));

        return -1;
    }

    juce::AudioBuffer<float> oneMinuteOfNoise()
    {
        juce::AudioBuffer<float> audio (BenchmarkProgramme::channels, framesPerMinute);
        std::mt19937 random (7);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

        for (int c = 0; c < audio.getNumChannels(); ++c)
            for (int f = 0; f < framesPerMinute; ++f)
                audio.setSample (c, f, noise (random));

        return audio;
    }

    void renderMinute (ZEVOLoudnessProcessor& processor, const juce::AudioBuffer<float>& minute, float gain,
                       juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;

        for (int f = 0; f < framesPerMinute; f += callbackFrames)
        {
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.copyFrom (c, 0, minute.getReadPointer (c, f), callbackFrames, gain);

            processor.processBlock (buffer, midi);
        }
    }
}

int main (int argc, char** argv)
{
    const int hours = argc > 1 ? std::max (2, std::atoi (argv[1])) : 24;
    const auto minute = oneMinuteOfNoise();
    std::mt19937 random (11);
    std::uniform_real_distribution<float> levelDb (-40.0f, -12.0f);

    ZEVOLoudnessProcessor processor;
    processor.setPlayConfigDetails (2, 2, BenchmarkProgramme::sampleRate, callbackFrames);
    processor.setNonRealtime (true);
    processor.prepareToPlay (BenchmarkProgramme::sampleRate, callbackFrames);
    juce::AudioBuffer<float> buffer (2, callbackFrames);

    long afterFirstHour = 0;
    long afterLastHour = 0;

    for (int hour = 1; hour <= hours; ++hour)
    {
        for (int m = 0; m < 60; ++m)
            renderMinute (processor, minute, juce::Decibels::decibelsToGain (levelDb (random)), buffer);

        const auto reading = processor.getSnapshot();
        const long resident = residentKilobytes();
        std::printf ("hour %2d: resident %ld kB, integrated %.2f LUFS, range %.2f LU\n", hour, resident,
                     (double) reading.integratedLufs, (double) reading.loudnessRangeLu);
        std::fflush (stdout);

        (hour == 1 ? afterFirstHour : afterLastHour) = resident;
    }

    processor.releaseResources();
    const long growth = afterLastHour - afterFirstHour;
    std::printf ("grown from hour 1 to hour %d: %ld kB\n", hours, growth);
    return growth < 1024 ? 0 : 1;
}
