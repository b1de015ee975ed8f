#pragma once

#include <juce_core/juce_core.h>

/** The value of one option on this process's own command line, rewritten in
    place: ps and /proc/PID/cmdline show what it says now. A worker process
    shows there the file it measures, as a worker started for that one file
    would have it on its command line. */
class ProcessTitle
{
public:
    /** The value after the option among the program's arguments; nothing is
        shown when the option is not there. */
    ProcessTitle (int argc, char** argv, const char* option);

    /** Writes the text over the value, cut to the value's length and padded with NULs. */
    void show (const juce::String&);

private:
    char* value = nullptr;
    size_t length = 0;
};
