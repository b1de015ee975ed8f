#pragma once

#include "MeterPaintState.h"

#include <juce_graphics/juce_graphics.h>

/** The whole of the editor's own painting: background, header and status,
    the reading cards, the stereo level display, the graphs, the footer and
    the captions of the selectors. The 1040 x 680 design canvas is scaled to
    width x height. A window chrome of that size in the state is copied as it
    is; otherwise the chrome is drawn from the design-size background, scaled
    with the rest. Parts that lie outside the clip region are left out. */
void paintMeter (juce::Graphics&, const MeterPaintState&, int width, int height);

/** The chrome (the design-size background, the header, the panels, the
    backgrounds of the cards and the parts of the graphs that follow only the
    target and the graph window) drawn at width x height exactly as paint
    draws it, ready to be copied; a null image when the size is empty. */
juce::Image renderWindowChrome (const MeterPaintState&, int width, int height);

/** The chrome with the short-term gradients over the whole of the history
    graph and the overview strip, which paint copies where the short-term area
    covers whole pixels; a null image when there is no chrome. */
juce::Image renderHistoryBackdrop (const juce::Image& windowChrome);
