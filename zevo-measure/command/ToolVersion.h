#pragma once

#include <juce_core/juce_core.h>

/** What zevo-measure --version prints: the tool's version and the versions of
    the measurement and decoding libraries it runs with. */
struct ToolVersion
{
    static juce::String describe();
};
