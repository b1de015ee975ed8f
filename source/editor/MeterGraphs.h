#pragma once

#include "meter/HistoryPoints.h"
#include "MeterPaintState.h"

#include <juce_graphics/juce_graphics.h>

/** What the graphs show that changes only with the target and the graph
    window: captions, legend, axis, level and time grids, the target line and
    the overview's background. Drawn with the chrome, before paintGraphs;
    nothing paintGraphs draws lies under any of it. */
void paintGraphChrome (juce::Graphics&, float target, int graphWindowSeconds);

/** The side meters with the target mark and label, the distribution of the
    momentary loudness, the loudness history and the 60-second overview strip.
    Drawn on the design canvas, placed in the window by canvasToWindow; the
    graphics context is in window pixels. */
void paintGraphs (juce::Graphics&, const MeterPaintState&, const juce::AffineTransform& canvasToWindow);

/** Points first ... first + count - 1 of the history, the newest on the right
    edge of the area and neighbours area.width / (span - 1) apart. Non-finite
    points are gaps. The overview uses thinner strokes and no red overlay.
    The area is on the design canvas and canvasToWindow places it in the
    window; the graphics context is in window pixels. With a backdrop (see
    paintHistoryBackdrop) at the window's size, the window pixels that the
    short-term area covers wholly are copied from it instead of being blended
    again: the same pixels at a fraction of the work. */
void paintHistoryPlot (juce::Graphics&, const HistoryPoints&, juce::Rectangle<float> area,
                       int first, int count, int span, bool overview, float target,
                       const juce::AffineTransform& canvasToWindow, const juce::Image* backdrop);

/** The short-term area's gradients over the whole of the history graph and of
    the overview strip, drawn over the chrome to make the backdrop of
    paintHistoryPlot. */
void paintHistoryBackdrop (juce::Graphics&);
