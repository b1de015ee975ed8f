/*
 * Computes the samples of a fixed test tone whenever they are requested, posing as an audio file
 * reader, so code that reads files can measure it without one. The constructor fills in the
 * stream's properties, and readSamples derives each sample from its position alone, so blocks may
 * be read in any order.
 */
#include "ReferenceProgrammeReader.h"

#include <cmath>

ReferenceProgrammeReader::ReferenceProgrammeReader()
    : juce::AudioFormatReader (nullptr, "Reference programme")
{
    sampleRate = rate;
    bitsPerSample = 32;
    // 48000 frames per second for 20 s give 960000 frames.
    lengthInSamples = (juce::int64) (rate * durationSeconds);
    numChannels = 2;
    usesFloatingPointData = true;
}

juce::String ReferenceProgrammeReader::getDescription()
{
    return juce::String::fromUTF8 ("built-in reference: 1 kHz sine at −23 dBFS, stereo, 48 kHz, 20 s");
}

bool ReferenceProgrammeReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                            juce::int64 startSampleInFile, int numSamples)
{
    const double amplitude = std::pow (10.0, levelDbfs / 20.0);
    const double radiansPerFrame = juce::MathConstants<double>::twoPi * frequency / rate;

    for (int channel = 0; channel < numDestChannels; ++channel)
    {
        if (destChannels[channel] == nullptr)
            continue;

        // JUCE passes int pointers even for floating-point readers; usesFloatingPointData tells
        // the caller that floats were written.
        auto* destination = reinterpret_cast<float*> (destChannels[channel]) + startOffsetInDestBuffer;
        for (int i = 0; i < numSamples; ++i)
        {
            // The phase is taken modulo one period (48 frames) to stay exact over the whole programme.
            const auto frame = (startSampleInFile + i) % (juce::int64) (rate / frequency);
            destination[i] = (float) (amplitude * std::sin (radiansPerFrame * (double) frame));
        }
    }

    return true;
}
