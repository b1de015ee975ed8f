#pragma once

#include <juce_core/juce_core.h>

/** The loudness targets the meter offers: the editor's target menu lists them
    in this order (item ID n is preset n - 1) and zevo-measure takes them by name. */
class TargetPresets
{
public:
    struct Preset
    {
        const char* name;
        const char* menuText;
        float targetLufs;
    };

    static constexpr int count = 4;

    static const Preset& get (int index);

    /** The index of the preset whose target equals the value exactly, or -1. */
    static int indexOfTarget (float targetLufs);

    /** The index of the preset with this name, or -1. */
    static int indexOfName (const juce::String& name);

    /** The names, separated by commas. */
    static juce::String names();
};
