/*
 * Asks libebur128 for its version numbers at run time and joins them with dots.
 */
#include "EngineVersion.h"

#include <ebur128.h>

juce::String EngineVersion::describe()
{
    int major = 0, minor = 0, patch = 0;
    ebur128_get_version (&major, &minor, &patch);
    return juce::String (major) + "." + juce::String (minor) + "." + juce::String (patch);
}
