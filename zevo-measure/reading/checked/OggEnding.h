#pragma once

#include <juce_core/juce_core.h>

/** Whether an Ogg file ends as an encoder ends it: with a complete page that
    marks the end of its stream. An Ogg file cut short states no length, so
    this is the one trace the cut leaves. */
struct OggEnding
{
    /** Looks at the last page of the stream's bytes and puts the stream back
        where it was. True for a stream whose length is not known. */
    static bool isComplete (juce::InputStream&);

    /** Says where the audio of a cut stream ends, when that is known (frame > 0). */
    static juce::String cutAt (juce::int64 frame, double sampleRate);
};
