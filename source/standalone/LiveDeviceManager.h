#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

/** The audio devices of a Linux studio: a running JACK server (or PipeWire's
    JACK) first, then ALSA. Looking for JACK never starts a server. */
class LiveDeviceManager : public juce::AudioDeviceManager
{
public:
    void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>&) override;
};
