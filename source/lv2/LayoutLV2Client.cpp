// JUCE's LV2 client compiled once more for each further layout of the bundle.
//
// An LV2 plug-in has fixed ports, so each layout the processor accepts that
// LV2 hosts should get is a plug-in of its own in the one bundle: stereo (the
// client as JUCE builds it), and mono, 5.1 and 7.1 from this file. Each has a
// URI, a name and a channel count of its own (passed in by
// cmake/LV2Bundle.cmake); the client opens the processor with the first
// preferred channel configuration, that many channels in and out, which the
// processor takes as JUCE's usual layout of that count (mono, 5.1, 7.1), so its
// ports and its Turtle description come out in that layout. Everything else,
// processor and window included, is the same shared code as the stereo one.

#undef JucePlugin_LV2URI
#define JucePlugin_LV2URI ZEVO_LV2_LAYOUT_URI

#undef JucePlugin_Name
#define JucePlugin_Name ZEVO_LV2_LAYOUT_NAME

#define JucePlugin_PreferredChannelConfigurations { ZEVO_LV2_LAYOUT_CHANNELS, ZEVO_LV2_LAYOUT_CHANNELS }

#include <juce_audio_plugin_client/juce_audio_plugin_client_LV2.cpp>
