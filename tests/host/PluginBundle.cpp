/*
 * Loads the built VST3 bundle through JUCE's hosting classes and reads or replaces the settings
 * inside the state a host would save. Creation runs from the bundle path through a scan to an
 * instance. Both settings functions start from hostState, which parses the outer XML; settingsOf
 * then decodes the inner base64 layer, and restoreSettings encodes both layers again in the
 * reverse order.
 */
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
    // Returned as a copy, because found owns the scanned descriptions and deletes them when it
    // goes out of scope.
    return found.isEmpty() ? juce::PluginDescription() : *found.getFirst();
}

std::unique_ptr<juce::AudioPluginInstance> instantiate (double sampleRate, int blockSize)
{
    juce::VST3PluginFormat format;
    juce::String error;
    return format.createInstanceFromDescription (describe(), sampleRate, blockSize, error);
}

/** The host's saved state holds the component's own bytes (base64) under
    "IComponent"; ours start with the framework's XML envelope. */
static std::unique_ptr<juce::XmlElement> hostState (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
}

std::unique_ptr<juce::XmlElement> settingsOf (juce::AudioPluginInstance& plugin)
{
    const auto state = hostState (plugin);
    juce::MemoryBlock component;
    if (state == nullptr || ! component.fromBase64Encoding (state->getChildByName ("IComponent")->getAllSubText()))
        return nullptr;

    return juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());
}

void restoreSettings (juce::AudioPluginInstance& plugin, const juce::XmlElement& settings)
{
    auto state = hostState (plugin);
    juce::MemoryBlock component;
    juce::AudioProcessor::copyXmlToBinary (settings, component);

    auto* componentState = state->getChildByName ("IComponent");
    // The old text has to go first: addTextElement appends, and getAllSubText would later join the
    // old and new base64 into one string.
    componentState->deleteAllTextElements();
    componentState->addTextElement (component.toBase64Encoding());

    juce::MemoryBlock restored;
    juce::AudioProcessor::copyXmlToBinary (*state, restored);
    plugin.setStateInformation (restored.getData(), (int) restored.getSize());
}
}
