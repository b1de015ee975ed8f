/*
 * Builds a plain MeterSettings from the atomics, matched by position to its declaration order.
 */
#include "SharedSettings.h"

MeterSettings SharedSettings::load() const noexcept
{
    return { target, peakLimit, graphWindow, editorWidth, resetOnPlayStart, measureOnlyWhilePlaying };
}
