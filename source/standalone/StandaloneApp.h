#pragma once

#include "LiveSession.h"
#include "StandaloneWindow.h"

#include <juce_data_structures/juce_data_structures.h>

/** ZEVO Loudness Meter on its own: one window metering a live input. Its
    settings live in ~/.config/ZEVO Loudness Meter.settings. Ctrl-C and
    SIGTERM end it as closing the window does. */
class StandaloneApp : public juce::JUCEApplication,
                      private juce::Timer
{
public:
    StandaloneApp();

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;

private:
    void timerCallback() override;

    juce::ApplicationProperties properties;
    std::unique_ptr<LiveSession> session;
    std::unique_ptr<StandaloneWindow> window;
};
