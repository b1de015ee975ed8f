#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <string>

/** The VST3 and LV2 bundles this build produced, and helpers to load them as a host does. */
namespace PluginBundle
{
    /** The plug-ins the bundles hold: the VST3 one takes mono, stereo, 5.0, 5.1,
        7.0 or 7.1; an LV2 plug-in has fixed ports, so the LV2 bundle holds a
        stereo, a mono, a 5.1 and a 7.1 one. */
    enum class Format
    {
        vst3,
        lv2,
        lv2Mono,
        lv2FivePointOne,
        lv2SevenPointOne
    };

    const Format allFormats[] { Format::vst3, Format::lv2, Format::lv2Mono, Format::lv2FivePointOne, Format::lv2SevenPointOne };
    const Format lv2Formats[] { Format::lv2, Format::lv2Mono, Format::lv2FivePointOne, Format::lv2SevenPointOne };

    /** "VST3" or "LV2", as JUCE's hosting names the format. */
    juce::String formatNameOf (Format);

    /** How tests name the plug-in: "VST3", "LV2", "LV2Mono", "LV2FivePointOne" or "LV2SevenPointOne". */
    std::string nameOf (Format);

    /** The LV2 plug-in's URI, which hosts keep in their sessions. */
    juce::String lv2UriOf (Format);

    /** The name a host lists the plug-in by. */
    juce::String pluginNameOf (Format);

    /** The layout the plug-in opens with, as the host sees it: stereo, except for the mono, 5.1 and 7.1 LV2 plug-ins. */
    juce::AudioChannelSet openingLayoutOf (Format);

    /** How test failures name the format. */
    inline void PrintTo (Format format, std::ostream* stream) { *stream << nameOf (format); }

    /** The bundle folder: "ZEVO Loudness Meter.vst3" or "ZEVO Loudness Meter.lv2". */
    juce::File file (Format);

    /** The plug-in's description as JUCE's scanner for that format reports it. */
    juce::PluginDescription describe (Format);

    /** A new instance through JUCE's hosting of that format, prepared for nothing yet. */
    std::unique_ptr<juce::AudioPluginInstance> instantiate (Format, double sampleRate = 48000.0, int blockSize = 512);

    /** The plug-in's own state bytes inside what the host saves with its project. */
    juce::MemoryBlock pluginStateOf (juce::AudioPluginInstance&);

    /** Hands the plug-in these state bytes the way a host restores a project that holds them. */
    void restorePluginState (juce::AudioPluginInstance&, const juce::MemoryBlock& pluginState);

    /** The plug-in's own settings element inside what the host saves with its project. */
    std::unique_ptr<juce::XmlElement> settingsOf (juce::AudioPluginInstance&);

    /** Restores settings the way a host restores a project that holds them. */
    void restoreSettings (juce::AudioPluginInstance&, const juce::XmlElement& settings);
}
