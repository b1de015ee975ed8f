/*
 * Hosts the built plug-in bundles through JUCE's VST3 and LV2 formats, and reads or replaces the
 * state the plug-in itself saved inside the host's wrapping. A table maps each Format to its
 * names, URI and opening layout; describe and instantiate use it to find the plug-in in its
 * bundle. The state functions work in layers: settings XML to plug-in bytes, then plug-in bytes to
 * host state, with a separate unwrapping for VST3 and LV2.
 */
#include "PluginBundle.h"

namespace PluginBundle
{
namespace
{
/** A host's format scanner that knows the bundle: VST3 finds it by its path,
    LV2 by its URI once the folder holding the bundle has been searched. */
std::unique_ptr<juce::AudioPluginFormat> hostFormatFor (Format format)
{
    if (format == Format::vst3)
        return std::make_unique<juce::VST3PluginFormat>();

    auto lv2 = std::make_unique<juce::LV2PluginFormat>();
    lv2->searchPathsForPlugins (juce::FileSearchPath (file (format).getParentDirectory().getFullPathName()), false);
    return lv2;
}

juce::String identifierOf (Format format)
{
    return format == Format::vst3 ? file (format).getFullPathName() : lv2UriOf (format);
}

// Expects the identifier to yield exactly one plug-in. A debug build asserts otherwise; without
// assertions, no match gives a default description and several give the first.
juce::PluginDescription describeWith (juce::AudioPluginFormat& host, Format format)
{
    juce::OwnedArray<juce::PluginDescription> found;
    host.findAllTypesForFile (found, identifierOf (format));
    jassert (found.size() == 1);
    return found.isEmpty() ? juce::PluginDescription() : *found.getFirst();
}

juce::MemoryBlock hostStateOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return state;
}

/** JUCE's VST3 hosting saves XML in the framework's envelope, with the
    component's own bytes (base64) under "IComponent". */
namespace vst3
{
    // Gives an empty block when the envelope doesn't parse, has no IComponent element or holds
    // text that isn't valid base64.
    juce::MemoryBlock pluginStateIn (const juce::MemoryBlock& hostState)
    {
        juce::MemoryBlock component;
        const auto state = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        const auto* componentState = state != nullptr ? state->getChildByName ("IComponent") : nullptr;
        if (componentState == nullptr || ! component.fromBase64Encoding (componentState->getAllSubText()))
            return {};

        return component;
    }

    // Needs a host state that already has an IComponent element. Everything else in the envelope
    // is kept as it was.
    juce::MemoryBlock withPluginState (const juce::MemoryBlock& hostState, const juce::MemoryBlock& pluginState)
    {
        auto state = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        auto* componentState = state->getChildByName ("IComponent");
        // addTextElement appends, so without this the old base64 would stay in front of the new.
        componentState->deleteAllTextElements();
        componentState->addTextElement (pluginState.toBase64Encoding());

        juce::MemoryBlock restored;
        juce::AudioProcessor::copyXmlToBinary (*state, restored);
        return restored;
    }
}

/** JUCE's LV2 hosting saves lilv's Turtle text of the plug-in's state; the
    plug-in keeps its own bytes in one string property, in JUCE's base64 form. */
namespace lv2
{
    /** Where the text of the plug-in's string property lies, between its quotes. */
    juce::Range<int> stateLiteralIn (const juce::String& turtle, const juce::String& uri)
    {
        // In the text <u:StateString> "3.abc" with uri u, the property is at 0 and the quotes are
        // at 16 and 22, giving the range 17 to 22. A step that finds nothing passes -1 on, which
        // ends in an empty range. Stopping at the next quote is enough because JUCE's base64 form
        // contains no quotes.
        const auto property = turtle.indexOf ("<" + uri + ":StateString>");
        const auto open = property < 0 ? -1 : turtle.indexOfChar (property, '"');
        const auto close = open < 0 ? -1 : turtle.indexOfChar (open + 1, '"');
        return close < 0 ? juce::Range<int>() : juce::Range<int> (open + 1, close);
    }

    // A missing property and an empty string both give an empty range, and so an empty block, as
    // does text that doesn't decode.
    juce::MemoryBlock pluginStateIn (const juce::MemoryBlock& hostState, const juce::String& uri)
    {
        const auto turtle = hostState.toString();
        juce::MemoryBlock pluginState;
        const auto literal = stateLiteralIn (turtle, uri);
        if (literal.isEmpty() || ! pluginState.fromBase64Encoding (turtle.substring (literal.getStart(), literal.getEnd())))
            return {};

        return pluginState;
    }

    // Needs a state that already holds the property. Only the text between the quotes is swapped,
    // and the new text may differ in length from the old.
    juce::MemoryBlock withPluginState (const juce::MemoryBlock& hostState, const juce::MemoryBlock& pluginState, const juce::String& uri)
    {
        const auto turtle = hostState.toString();
        const auto literal = stateLiteralIn (turtle, uri);
        const auto restored = turtle.replaceSection (literal.getStart(), literal.getLength(), pluginState.toBase64Encoding());
        // The byte count leaves out the terminating null, so the block holds the Turtle text
        // alone.
        return { restored.toRawUTF8(), restored.getNumBytesAsUTF8() };
    }
}

bool isLV2 (juce::AudioPluginInstance& plugin)
{
    return plugin.getPluginDescription().pluginFormatName == juce::LV2PluginFormat::getFormatName();
}

/** JUCE's LV2 hosting identifies an LV2 plug-in by its URI. */
juce::String hostedUriOf (juce::AudioPluginInstance& plugin)
{
    return plugin.getPluginDescription().fileOrIdentifier;
}
} // namespace

juce::String formatNameOf (Format format)
{
    return format == Format::vst3 ? "VST3" : "LV2";
}

namespace
{
// One row of the table below. The testName differs for each row, while the name is the plug-in's
// own and may repeat; lv2Uri is empty for VST3.
struct Plugin
{
    Format format;
    const char* testName;
    const char* lv2Uri;
    const char* name;
    juce::AudioChannelSet openingLayout;
};

const Plugin& pluginOf (Format format)
{
    using Set = juce::AudioChannelSet;
    // Static, so the rows are built once, on the first call, and the references returned stay
    // valid afterwards.
    static const Plugin plugins[] {
        { Format::vst3, "VST3", "", "ZEVO Loudness Meter", Set::stereo() },
        { Format::lv2, "LV2", ZEVO_LV2_URI, "ZEVO Loudness Meter", Set::stereo() },
        { Format::lv2Mono, "LV2Mono", ZEVO_LV2_MONO_URI, ZEVO_LV2_MONO_NAME, Set::mono() },
        // LV2's 5.1 group names the surround pair its rear pair, and JUCE's LV2 hosting reads it so.
        { Format::lv2FivePointOne, "LV2FivePointOne", ZEVO_LV2_5POINT1_URI, ZEVO_LV2_5POINT1_NAME,
          Set::channelSetWithChannels ({ Set::left, Set::right, Set::centre, Set::LFE, Set::leftSurroundRear, Set::rightSurroundRear }) },
        { Format::lv2SevenPointOne, "LV2SevenPointOne", ZEVO_LV2_7POINT1_URI, ZEVO_LV2_7POINT1_NAME, Set::create7point1() },
    };

    for (const auto& plugin : plugins)
        if (plugin.format == format)
            return plugin;

    // Reached only by a Format without a row, so a new enumerator needs one here; without
    // assertions it would pass for the VST3 plug-in.
    jassertfalse;
    return plugins[0];
}
} // namespace

// Tells the LV2 variants apart, as in "LV2Mono", where formatNameOf gives "LV2" for each of them.
std::string nameOf (Format format)
{
    return pluginOf (format).testName;
}

juce::String lv2UriOf (Format format)
{
    jassert (format != Format::vst3);
    return pluginOf (format).lv2Uri;
}

juce::String pluginNameOf (Format format)
{
    return pluginOf (format).name;
}

juce::AudioChannelSet openingLayoutOf (Format format)
{
    return pluginOf (format).openingLayout;
}

// The LV2 variants share one bundle, so the path alone doesn't pick a plug-in; the URI does.
juce::File file (Format format)
{
    return juce::File (format == Format::vst3 ? ZEVO_VST3_BUNDLE : ZEVO_LV2_BUNDLE);
}

juce::PluginDescription describe (Format format)
{
    return describeWith (*hostFormatFor (format), format);
}

// The result is null when the plug-in can't be created. The error text is dropped, so callers
// learn only that it failed.
std::unique_ptr<juce::AudioPluginInstance> instantiate (Format format, double sampleRate, int blockSize)
{
    auto host = hostFormatFor (format);
    juce::String error;
    return host->createInstanceFromDescription (describeWith (*host, format), sampleRate, blockSize, error);
}

juce::MemoryBlock pluginStateOf (juce::AudioPluginInstance& plugin)
{
    const auto hostState = hostStateOf (plugin);
    return isLV2 (plugin) ? lv2::pluginStateIn (hostState, hostedUriOf (plugin)) : vst3::pluginStateIn (hostState);
}

// Takes the plug-in's present host state as a template and swaps only the plug-in's own bytes, so
// whatever else the host saved goes back as it is now.
void restorePluginState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& pluginState)
{
    const auto hostState = hostStateOf (plugin);
    const auto restored = isLV2 (plugin) ? lv2::withPluginState (hostState, pluginState, hostedUriOf (plugin))
                                         : vst3::withPluginState (hostState, pluginState);
    plugin.setStateInformation (restored.getData(), (int) restored.getSize());
}

// Null when the plug-in's bytes are empty or lack the header that JUCE's copyXmlToBinary writes.
std::unique_ptr<juce::XmlElement> settingsOf (juce::AudioPluginInstance& plugin)
{
    const auto pluginState = pluginStateOf (plugin);
    return juce::AudioProcessor::getXmlFromBinary (pluginState.getData(), (int) pluginState.getSize());
}

void restoreSettings (juce::AudioPluginInstance& plugin, const juce::XmlElement& settings)
{
    juce::MemoryBlock pluginState;
    // Adds the binary header that getXmlFromBinary looks for, so the result has the form
    // settingsOf reads.
    juce::AudioProcessor::copyXmlToBinary (settings, pluginState);
    restorePluginState (plugin, pluginState);
}
}
