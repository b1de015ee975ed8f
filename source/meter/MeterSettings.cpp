/*
 * Clamps the numeric settings to their limits, but replaces an unsupported graph window with the
 * default: 12 becomes 60, not 10.
 */
#include "MeterSettings.h"

#include <juce_core/juce_core.h>

bool MeterSettings::isGraphWindow (int seconds)
{
    return seconds == 10 || seconds == 30 || seconds == 60;
}

float MeterSettings::clampTarget (double lufs)
{
    // Clamped as a double before narrowing, so a value too large for a float is in range when
    // converted.
    return (float) juce::jlimit ((double) minTarget, (double) maxTarget, lufs);
}

float MeterSettings::clampPeakLimit (double dbtp)
{
    return (float) juce::jlimit ((double) minPeakLimit, (double) maxPeakLimit, dbtp);
}

int MeterSettings::usableGraphWindow (int seconds)
{
    return isGraphWindow (seconds) ? seconds : defaultGraphWindow;
}

int MeterSettings::clampEditorWidth (int pixels)
{
    return WindowSize::clampWidth (pixels);
}
