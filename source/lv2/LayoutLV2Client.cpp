// JUCE's LV2 client compiled once more for each further layout of the bundle.
//
// An LV2 plug-in has fixed ports, so each layout the processor accepts that
// LV2 hosts should get is a plug-in of its own in the one bundle: stereo (the
// client as JUCE builds it), and mono, 5.1, 7.1 and 7.1.4 from this file. Each
// has a URI, a name and a channel set of its own (passed in by
// cmake/LV2Bundle.cmake, the set as the name of JUCE's function that makes
// it); the client opens the processor in that set, in and out, so its ports
// and its Turtle description come out in that layout. Everything else,
// processor and window included, is the same shared code as the stereo one.

#undef JucePlugin_LV2URI
#define JucePlugin_LV2URI ZEVO_LV2_LAYOUT_URI

#undef JucePlugin_Name
#define JucePlugin_Name ZEVO_LV2_LAYOUT_NAME

// The client makes its processor through this, rather than through the shared
// createPluginFilter(): a channel count alone cannot name a layout with heights.
#define createPluginFilter createLayoutPluginFilter

#include <juce_audio_plugin_client/juce_audio_plugin_client_LV2.cpp>

#include "processor/ZEVOLoudnessProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createLayoutPluginFilter()
{
    auto* processor = new ZEVOLoudnessProcessor();
    const auto set = juce::AudioChannelSet::ZEVO_LV2_LAYOUT_SET();
    processor->setBusesLayout ({ { set }, { set } });
    return processor;
}
