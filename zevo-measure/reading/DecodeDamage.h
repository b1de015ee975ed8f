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

    /** Empty when nothing was recorded, otherwise "4 undecodable FLAC frames,
        the first at 12.3 s". */
    juce::String describe (double sampleRate) const;

private:
    juce::String singular, plural;
    int count = 0;
    juce::int64 firstPosition = 0;
    juce::int64 lastPosition = -1;
};
