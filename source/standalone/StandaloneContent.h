#pragma once

#include "LiveSession.h"

#include <juce_audio_utils/juce_audio_utils.h>

/** The app's window content: a line that says what is metered (or why
    nothing is), the layout where the inputs allow two, the audio settings,
    and the plug-in's own window below. */
class StandaloneContent : public juce::Component,
                          private juce::ChangeListener
{
public:
    explicit StandaloneContent (LiveSession&);
    ~StandaloneContent() override;

    /** The line shown above the meter. */
    juce::String getStatusText() const { return status.getText(); }

    void showAudioSettings();

    void paint (juce::Graphics&) override;
    void resized() override;
    void childBoundsChanged (juce::Component*) override;

    static constexpr int barHeight = 32;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void showDevice();
    void showLayoutChoices();

    LiveSession& session;
    juce::Label status;
    juce::ComboBox layoutChoice;
    juce::TextButton settingsButton { "Audio Settings..." };
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::Array<juce::AudioChannelSet> layouts;
};
