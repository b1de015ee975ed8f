// JUCE's LV2 client compiled a second time, as the bundle's mono plug-in.
//
// An LV2 plug-in has fixed ports, so the two layouts the processor accepts
// are two LV2 plug-ins in the one bundle. This one has a URI and a name of its
// own (passed in by cmake/LV2Bundle.cmake), and the client opens the processor
// with the first preferred channel configuration, one input and one output,
// so its ports and its Turtle description come out mono. Everything else,
// processor and window included, is the same shared code as the stereo one.

#undef JucePlugin_LV2URI
#define JucePlugin_LV2URI ZEVO_LV2_MONO_URI

#undef JucePlugin_Name
#define JucePlugin_Name ZEVO_LV2_MONO_NAME

#define JucePlugin_PreferredChannelConfigurations { 1, 1 }

#include <juce_audio_plugin_client/juce_audio_plugin_client_LV2.cpp>
