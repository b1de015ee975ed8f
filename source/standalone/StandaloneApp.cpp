/*
 * Runs the app from start to end: the settings file, the session on top of it, and the window on
 * top of that. They are built in this order and taken down in reverse. A termination signal only
 * sets a flag, which a timer polls and turns into an ordinary quit.
 */
#include "StandaloneApp.h"

#include <atomic>
#include <csignal>

namespace
{
    std::atomic<bool> terminationAsked { false };

    // A signal handler may do very little, so it leaves the quitting to the message thread.
    void askToTerminate (int)
    {
        terminationAsked = true;
    }
}

StandaloneApp::StandaloneApp()
{
    juce::PropertiesFile::Options options;
    options.applicationName = getApplicationName();
    options.filenameSuffix = ".settings";
    options.folderName = "~/.config";
    properties.setStorageParameters (options);
}

const juce::String StandaloneApp::getApplicationName() { return "ZEVO Loudness Meter"; }
const juce::String StandaloneApp::getApplicationVersion() { return JucePlugin_VersionString; }
bool StandaloneApp::moreThanOneInstanceAllowed() { return true; }

void StandaloneApp::initialise (const juce::String&)
{
    std::signal (SIGTERM, askToTerminate);
    startTimer (100);

    session = std::make_unique<LiveSession> (*properties.getUserSettings());
    window = std::make_unique<StandaloneWindow> (*session);
    window->setVisible (true);
}

void StandaloneApp::shutdown()
{
    stopTimer();
    window.reset();
    // Destroying the session stores the meter's state in the properties, so saving has to come
    // after it.
    session.reset();
    properties.saveIfNeeded();
}

void StandaloneApp::systemRequestedQuit()
{
    // An open settings dialog goes first; the app ends once it has.
    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        juce::Timer::callAfterDelay (100, [] { juce::JUCEApplicationBase::getInstance()->systemRequestedQuit(); });
    else
        quit();
}

void StandaloneApp::timerCallback()
{
    // The exchange clears the flag, so one signal asks for one quit.
    if (terminationAsked.exchange (false))
        systemRequestedQuit();
}

juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new StandaloneApp();
}
