#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/** Feeds a device's inputs to the meter. The processor takes the layout chosen
    for the inputs when the device starts; inputs that make no layout are not
    metered. Outputs get the audio only when the user gave the device some, and
    silence when the inputs are not metered. */
class LiveInputCallback : public juce::AudioIODeviceCallback
{
public:
    /** The layout for that many inputs, or a disabled set. */
    using LayoutChooser = std::function<juce::AudioChannelSet (int numInputs)>;

    LiveInputCallback (juce::AudioProcessor&, LayoutChooser);

    void audioDeviceAboutToStart (juce::AudioIODevice*) override;
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                           int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext&) override;
    void audioDeviceStopped() override;

    /** The layout metered since the device last started; disabled when none. */
    juce::AudioChannelSet getLayout() const { return layout; }

private:
    void processPiece (const float* const* inputs, float* const* outputs, int numOutputs, int start, int length);

    juce::AudioProcessor& processor;
    const LayoutChooser chooseLayout;
    juce::AudioChannelSet layout = juce::AudioChannelSet::disabled();
    juce::AudioBuffer<float> piece;
    juce::MidiBuffer noMidi;
    bool metering = false;
};
