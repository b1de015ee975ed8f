#pragma once

#include <juce_core/juce_core.h>

/** A file to measure: its name as the command line gives it, which the
    reports show, and where it is, found from the working directory once. */
struct InputFile
{
    juce::String name;
    juce::File location;
};
