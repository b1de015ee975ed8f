#pragma once

#include <juce_core/juce_core.h>

/** Counts the places where a decoder reported damage while a file was read,
    and remembers the first. */
class DecodeDamage
{
public:
    /** The kind of damage, in the singular and the plural ("undecodable FLAC frame"). */
    DecodeDamage (const juce::String& singular, const juce::String& plural);

    /** Damage reported with the frame position reached; several reports at the
        same position are one damaged place. */
    void record (juce::int64 framePosition);

    /** The stream ended where it should not have, as the text says. */
    void recordEnding (const juce::String& whatEnded);
    bool hasEnding() const { return ending.isNotEmpty(); }

    /** Empty when nothing was recorded, otherwise "4 undecodable FLAC frames,
        the first at 12.3 s", followed by how the stream ended, if it ended early. */
    juce::String describe (double sampleRate) const;

private:
    juce::String singular, plural, ending;
    int count = 0;
    juce::int64 firstPosition = 0;
    juce::int64 lastPosition = -1;
};
