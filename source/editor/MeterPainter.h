#pragma once

#include "MeterPaintState.h"

#include <juce_graphics/juce_graphics.h>

/** The whole of the editor's own painting: background, header and status,
    the reading cards, the stereo level display, the graphs, the footer and
    the captions of the selectors. The 1040 x 680 design canvas is scaled to
    width x height. */
void paintMeter (juce::Graphics&, const MeterPaintState&, int width, int height);
