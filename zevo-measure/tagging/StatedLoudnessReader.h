#pragma once

#include "measuring/StatedLoudness.h"

#include <juce_core/juce_core.h>

/** Reads what a file states of its loudness: a WAVE file's bext chunk, and
    the ReplayGain and R128 track gains of any file TagLib reads. A file that
    cannot be read, or states something that is not a number, states nothing. */
class StatedLoudnessReader
{
public:
    static StatedLoudness read (const juce::File&);

    /** The bext statement of a WAVE file read from the stream, if any. */
    static std::optional<StatedLoudness::Statement> readBext (juce::InputStream&);
};
