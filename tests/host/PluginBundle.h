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

    /** The plug-in's own settings element inside what the host saves with its project. */
    std::unique_ptr<juce::XmlElement> settingsOf (juce::AudioPluginInstance&);

    /** Restores settings the way a host restores a project that holds them. */
    void restoreSettings (juce::AudioPluginInstance&, const juce::XmlElement& settings);
}
