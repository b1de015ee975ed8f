#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <functional>

namespace testsignals
{
    /** A sine of the given peak amplitude in every channel. */
    inline juce::AudioBuffer<float> sine (int channels, int frames, double rate, double frequency, float amplitude)
    {
        juce::AudioBuffer<float> buffer (channels, frames);
        for (int c = 0; c < channels; ++c)
            for (int f = 0; f < frames; ++f)
                buffer.setSample (c, f, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * f / rate));
        return buffer;
    }

    /** Every sample distinct: channel c, frame f holds c * 10000 + f. */
    inline juce::AudioBuffer<float> numbered (int channels, int frames)
    {
        juce::AudioBuffer<float> buffer (channels, frames);
        for (int c = 0; c < channels; ++c)
            for (int f = 0; f < frames; ++f)
                buffer.setSample (c, f, (float) (c * 10000 + f));
        return buffer;
    }

    /** Polls until the condition holds or the time-out passes; returns the condition. */
    inline bool waitUntil (const std::function<bool()>& condition, int timeoutMs = 10000)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > deadline)
                return false;
            juce::Thread::sleep (1);
        }
        return true;
    }
}
