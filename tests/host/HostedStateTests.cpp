// The plug-in's settings saved by a host with its project, and restored on a
// fresh instance, as a DAW does when a project is reopened.

#include "PluginBundle.h"

#include <gtest/gtest.h>

namespace
{
juce::XmlElement changedSettings()
{
    juce::XmlElement settings ("ZEVOLoudness");
    settings.setAttribute ("version", 2);
    settings.setAttribute ("target", -23.0);
    settings.setAttribute ("peakLimit", -2.0);
    settings.setAttribute ("graphWindow", 30);
    settings.setAttribute ("editorWidth", 1200);
    return settings;
}
} // namespace

TEST (HostedState, DefaultSettingsAreWhatTheHostSaves)
{
    auto plugin = PluginBundle::instantiate();
    ASSERT_NE (plugin, nullptr);
    const auto settings = PluginBundle::settingsOf (*plugin);
    ASSERT_NE (settings, nullptr);
    EXPECT_EQ (settings->toString (juce::XmlElement::TextFormat().singleLine()),
               R"(<?xml version="1.0" encoding="UTF-8"?> <ZEVOLoudness version="2" target="-14.0" peakLimit="-1.0" graphWindow="60" editorWidth="1040"/>)");
}

TEST (HostedState, SavedProjectRestoresOnAFreshInstance)
{
    auto original = PluginBundle::instantiate();
    ASSERT_NE (original, nullptr);
    PluginBundle::restoreSettings (*original, changedSettings());

    juce::MemoryBlock project;
    original->getStateInformation (project);

    auto reopened = PluginBundle::instantiate();
    ASSERT_NE (reopened, nullptr);
    reopened->setStateInformation (project.getData(), (int) project.getSize());

    const auto settings = PluginBundle::settingsOf (*reopened);
    ASSERT_NE (settings, nullptr);
    const auto expected = changedSettings();
    EXPECT_TRUE (settings->isEquivalentTo (&expected, false))
        << settings->toString().toStdString();
}
