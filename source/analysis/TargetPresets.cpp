/*
 * Keeps a fixed table of loudness targets and finds entries by index, by exact value or by name.
 * Both searches return -1 when nothing matches, and get() accepts only valid indices, so callers
 * must test for -1 in between.
 */
#include "TargetPresets.h"

namespace
{
    constexpr TargetPresets::Preset presets[TargetPresets::count] {
        { "music", "Music  /  -14 LUFS", -14.0f },
        { "voice", "Voice  /  -16 LUFS", -16.0f },
        { "broadcast", "Broadcast  /  -23 LUFS", -23.0f },
        { "loud", "Loud mix  /  -9 LUFS", -9.0f },
    };
}

const TargetPresets::Preset& TargetPresets::get (int index)
{
    jassert (index >= 0 && index < count);
    return presets[index];
}

int TargetPresets::indexOfTarget (float targetLufs)
{
    // Exact comparison suits these targets because whole numbers this small have exact float
    // values; -14.1 matches nothing.
    for (int i = 0; i < count; ++i)
        if (presets[i].targetLufs == targetLufs)
            return i;

    return -1;
}

int TargetPresets::indexOfName (const juce::String& name)
{
    for (int i = 0; i < count; ++i)
        if (name == presets[i].name)
            return i;

    return -1;
}

juce::String TargetPresets::names()
{
    juce::StringArray names;

    for (const auto& preset : presets)
        names.add (preset.name);

    return names.joinIntoString (", ");
}
