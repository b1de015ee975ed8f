/*
 * Finds the value after an option in argv and later overwrites those bytes in place, within the
 * length measured at the start.
 */
#include "ProcessTitle.h"

#include <cstring>

ProcessTitle::ProcessTitle (int argc, char** argv, const char* option)
{
    // When the option is repeated, the last one counts.
    for (int i = 1; i + 1 < argc; ++i)
    {
        if (std::strcmp (argv[i], option) == 0)
        {
            value = argv[i + 1];
            length = std::strlen (value);
        }
    }
}

void ProcessTitle::show (const juce::String& text)
{
    if (value == nullptr)
        return;

    const auto utf8 = text.toStdString();
    const auto shown = juce::jmin (utf8.size(), length);
    std::memcpy (value, utf8.data(), shown);
    std::memset (value + shown, 0, length - shown);
}
