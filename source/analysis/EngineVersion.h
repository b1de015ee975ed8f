#pragma once

#include <juce_core/juce_core.h>

/** The libebur128 the meter runs on, for the tools that name it. */
struct EngineVersion
{
    /** major.minor.patch of the library loaded. */
    static juce::String describe();
};
