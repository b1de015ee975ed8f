/*
 * Offers JACK ahead of ALSA; JUCE returns null for a backend it was built without.
 */
#include "LiveDeviceManager.h"

void LiveDeviceManager::createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types)
{
    for (auto* type : { juce::AudioIODeviceType::createAudioIODeviceType_JACK(),
                        juce::AudioIODeviceType::createAudioIODeviceType_ALSA() })
        if (type != nullptr)
            types.add (type);
}
