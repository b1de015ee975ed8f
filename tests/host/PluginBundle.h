#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** The VST3 bundle this build produced, and helpers to load it as a host does. */
namespace PluginBundle
{
    juce::File file();

    /** The plug-in's description as JUCE's VST3 scanner reports it. */
    juce::PluginDescription describe();

    /** A new instance through JUCE's VST3 hosting, prepared for nothing yet. */
    std::unique_ptr<juce::AudioPluginInstance> instantiate (double sampleRate = 48000.0, int blockSize = 512);
}
