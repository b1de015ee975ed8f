#include "PluginBundle.h"

namespace PluginBundle
{
juce::File file()
{
    return juce::File (ZEVO_VST3_BUNDLE);
}

juce::PluginDescription describe()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, file().getFullPathName());
    jassert (found.size() == 1);
    return found.isEmpty() ? juce::PluginDescription() : *found.getFirst();
}

std::unique_ptr<juce::AudioPluginInstance> instantiate (double sampleRate, int blockSize)
{
    juce::VST3PluginFormat format;
    juce::String error;
    return format.createInstanceFromDescription (describe(), sampleRate, blockSize, error);
}
}
