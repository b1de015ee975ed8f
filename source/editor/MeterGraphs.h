#pragma once

#include "HistoryPoints.h"
#include "MeterPaintState.h"

#include <juce_graphics/juce_graphics.h>

/** The loudness history with its grid and target line, the side meters, the
    60-second overview strip and the distribution of the momentary loudness.
    Drawn on the design canvas, with the canvas transform already applied. */
void paintGraphs (juce::Graphics&, const MeterPaintState&);

/** Points first ... first + count - 1 of the history, the newest on the right
    edge of the area and neighbours area.width / (span - 1) apart. Non-finite
    points are gaps. The overview uses thinner strokes and no red overlay. */
void paintHistoryPlot (juce::Graphics&, const HistoryPoints&, juce::Rectangle<float> area,
                       int first, int count, int span, bool overview, float target);
