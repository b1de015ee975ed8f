/*
 * Derives heights from widths on the 1040 x 680 canvas: a width of 1000 gives 653.8, rounded to
 * 654.
 */
#include "WindowSize.h"

#include <juce_core/juce_core.h>

int WindowSize::heightForWidth (int width)
{
    return juce::roundToInt (width * (double) designHeight / (double) designWidth);
}

bool WindowSize::isAllowedWidth (int width)
{
    return width >= minWidth && width <= maxWidth;
}

int WindowSize::clampWidth (int width)
{
    return juce::jlimit (minWidth, maxWidth, width);
}
