#pragma once

#include "LiveDeviceManager.h"
#include "LiveInputCallback.h"
#include "processor/ZEVOLoudnessProcessor.h"

/** The meter on a live input: the processor, the audio device that feeds it,
    and what the app remembers between starts (the device and its channels,
    the layout chosen, the meter's settings), kept in a property set. A
    device that goes away (the JACK server ends) is opened again as soon as
    it is back. */
class LiveSession : private juce::ChangeListener,
                    private juce::Timer
{
public:
    /** Opens the device used last or, the first time, the first device with
        two inputs and no outputs. A missing device leaves the session without
        one; it never stops the app. */
    explicit LiveSession (juce::PropertySet& settings);
    ~LiveSession() override;

    ZEVOLoudnessProcessor& getProcessor() noexcept { return processor; }
    juce::AudioDeviceManager& getDeviceManager() noexcept { return deviceManager; }

    /** The layout metered; disabled while nothing is. */
    juce::AudioChannelSet getLayout() const { return callback.getLayout(); }

    /** The layouts open to the inputs chosen now. */
    juce::Array<juce::AudioChannelSet> getLayoutChoices() const;

    /** Meters the inputs in that layout from now on, and remembers it. */
    void chooseLayout (const juce::AudioChannelSet&);

    /** One line for the window: the device, its inputs and rate, or why nothing is metered. */
    juce::String describe() const;

    /** Keeps the meter's settings for the next start. */
    void storeMeterState();

private:
    void restoreMeterState();
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;
    void openLostDevice();
    int countInputs() const;

    juce::PropertySet& settings;
    ZEVOLoudnessProcessor processor;
    LiveDeviceManager deviceManager;
    LiveInputCallback callback;
    juce::String openingError;
    bool deviceLost = false;
    juce::AudioDeviceManager::AudioDeviceSetup lostSetup;
};
