#pragma once

#include <juce_core/juce_core.h>

/** How the tool writes levels and times in its verdicts and notes. */
class LevelText
{
public:
    /** The value of the text the meter shows for it (one decimal), so that a
        verdict always agrees with the printed reading. A negative zero becomes 0. */
    static float roundedAsShown (float value);

    /** A number with this many decimals, never "-0.0": a value that rounds to
        zero is written without a sign. */
    static juce::String number (double value, int decimals);

    /** A time in the programme: "0:12.4", "12:03.0", "1:02:03.0". */
    static juce::String clockTime (double seconds);

    /** A time in the programme with its hours always written: "0:00:12.4", "1:02:03.0". */
    static juce::String hoursClockTime (double seconds);

    /** A limit as written in a profile: "-18", "-18.5". */
    static juce::String limit (float value);
};
