/*
 * Draws the loudness graphs in two layers: a fixed one that depends on the target and the graph
 * window, and a live one built from the readings and the stored points. paintGraphs picks the
 * newest points that fit the graph window for the distribution and the history plot, while the
 * overview strip takes the whole history. The plots split their points at non-finite values, build
 * paths in canvas units and fill them through the canvas-to-window transform. A backdrop can
 * replace part of the gradient blending, because it and the plots take their gradients from the
 * same function.
 */
#include "MeterGraphs.h"

#include "GraphRules.h"
#include "MeterDrawing.h"
#include "theme/MeterPalette.h"

#include <cmath>

namespace
{
const juce::Rectangle<float> historyArea { 142.0f, 139.0f, 510.0f, 273.0f };
const juce::Rectangle<float> overviewArea { 142.0f, 447.0f, 510.0f, 18.0f };

// The bars, their baseline and the scale under it.
const juce::Rectangle<float> distributionArea { 412.0f, 535.0f, 252.0f, 59.0f };

constexpr float sideMeterWidth = 16.0f;
constexpr float distributionLeft = 426.0f;
constexpr float distributionWidth = 224.0f;
constexpr float distributionBaseline = 575.0f;
constexpr float distributionHeight = 40.0f;
// One bin's share of the width less a gap of 0.45 units, so that neighbouring bars stay apart.
constexpr float distributionBarWidth = distributionWidth / (float) distributionBinCount - 0.45f;
constexpr int pointsPerSecond = 10;

const juce::Colour trackColour { 0xff060b13 };
const juce::Colour overviewBackground { 0xff09121e };

juce::Rectangle<int> roundedRectangle (juce::Rectangle<float> r)
{
    // Position and size are rounded separately, so the right edge is the rounded x plus the
    // rounded width. For the two areas above, which have whole coordinates, nothing changes.
    return { juce::roundToInt (r.getX()), juce::roundToInt (r.getY()), juce::roundToInt (r.getWidth()), juce::roundToInt (r.getHeight()) };
}

void drawCaptions (juce::Graphics& g, int graphWindowSeconds)
{
    const auto left = juce::Justification::centredLeft;
    drawCaption (g, "DISTRIBUTION / M", 426, 502, 172, 22, 10, MeterPalette::textMuted, true, left);
    // The distribution counts just the points inside the graph window, so its caption names the
    // window's length.
    drawCaption (g, juce::String (graphWindowSeconds) + " sec", 600, 502, 50, 22, 9, MeterPalette::textMuted, false, juce::Justification::centredRight);
    drawCaption (g, "LUFS", 35, 100, 76, 24, 12, MeterPalette::accent, true, juce::Justification::centred);
    drawCaption (g, "LOUDNESS HISTORY", 142, 100, 232, 24, 12, MeterPalette::text, true, left);
    drawCaption (g, "M", 416, 101, 20, 23, 10, MeterPalette::accentPale, false, left);
    drawCaption (g, "S", 463, 101, 20, 23, 10, MeterPalette::accent, false, left);
    drawCaption (g, "> target", 514, 101, 138, 23, 9, MeterPalette::textMuted, false, left);
}

void drawLegendMarks (juce::Graphics& g)
{
    // The marks repeat the colours of the plots: pale for momentary, accent for short-term, and
    // the warning colour for what rises above the target. A colour changed in a plot has to change
    // here too.
    g.setColour (MeterPalette::accentPale);
    g.drawLine (399, 113, 411, 113, 1.5f);
    g.setColour (MeterPalette::accent);
    g.drawLine (446, 113, 458, 113, 2.0f);
    g.setColour (MeterPalette::warning);
    g.fillRect (500.0f, 109.0f, 8.0f, 8.0f);
}

void drawSideMeter (juce::Graphics& g, float x, juce::Colour colour, const juce::String& letter,
                    float value, float target, float targetY)
{
    const auto bottom = historyArea.getBottom();
    const auto top = levelY (historyArea, value);

    g.setColour (trackColour);
    g.fillRoundedRectangle (x, historyArea.getY(), sideMeterWidth, historyArea.getHeight(), 3.0f);

    // A value that is not finite, or one whose top is not above the bottom edge, leaves the empty
    // track. The gradient below would otherwise have no length.
    if (std::isfinite (value) && top < bottom)
    {
        juce::Graphics::ScopedSaveState clipState (g);
        // Keeps the fill inside the track's rectangle. The level mark needs this near the bottom:
        // with top at 411.5 it would reach 413, one unit below the track's end at 412.
        g.reduceClipRegion (juce::roundToInt (x), (int) historyArea.getY(), (int) sideMeterWidth, (int) historyArea.getHeight());

        g.setGradientFill (juce::ColourGradient (colour, x, top, colour.darker (0.35f), x, bottom, false));
        g.fillRect (x, top, sideMeterWidth, bottom - top);

        // The part between the level and the target is painted over in the warning colour; the
        // part below the target keeps its gradient.
        if (value > target)
        {
            g.setColour (MeterPalette::warning);
            g.fillRect (x, top, sideMeterWidth, targetY - top);
        }

        // Drawn last, so that the mark of the current level stays visible over both fills.
        g.setColour (MeterPalette::text.withAlpha (0.9f));
        g.fillRect (x, top, sideMeterWidth, 1.5f);
    }

    // Both texts are centred on the 16-unit bar, whose middle is x + 8: the letter's box gives x -
    // 5 + 13 and the number's box x - 10 + 18.
    drawLabel (g, letter, x - 5, 416, 26, 20, 12, colour, true, juce::Justification::centred);
    drawCaption (g, formatReading (value, 1), x - 10, 437, 36, 22, 10, MeterPalette::text, false, juce::Justification::centred);
}

void drawLevelGrid (juce::Graphics& g, float target)
{
    // The steps are finer towards 0, 3 dB at the top against 9 dB lower down.
    static constexpr int levels[] { 0, -3, -6, -9, -12, -18, -27, -36, -45, -54, -60 };

    for (const auto level : levels)
    {
        const auto y = levelY (historyArea, (float) level);
        g.setColour (MeterPalette::border.withAlpha (0.7f));
        g.drawHorizontalLine (juce::roundToInt (y), historyArea.getX(), historyArea.getRight());

        // The target's own label uses the same column, with both texts ending at x = 58, so
        // whether a level is labelled depends on the target. The grid line is drawn either way.
        if (isLevelLabelShown ((float) level, target))
            drawCaption (g, juce::String (level), 30, y - 8, 28, 16, 9, MeterPalette::textMuted, false, juce::Justification::centredRight);
    }
}

void drawTimeGrid (juce::Graphics& g, int graphWindowSeconds)
{
    constexpr float labelWidth = 48.0f;

    for (int division = 0; division <= 4; ++division)
    {
        // Five lines at the quarters of the graph: x = 142, 269.5, 397, 524.5 and 652.
        const auto x = historyArea.getX() + historyArea.getWidth() * (float) division * 0.25f;
        g.setColour (MeterPalette::border.withAlpha (0.4f));
        g.drawVerticalLine (juce::roundToInt (x), historyArea.getY(), historyArea.getBottom());

        const auto isFirst = division == 0;
        const auto isLast = division == 4;
        // The outer labels are pushed inwards so that they stay within the graph's width: the
        // first starts at 142 and the last covers 604 to 652. The inner ones are centred on their
        // line, the second from 245.5 to 293.5.
        const auto labelX = isFirst ? x : (isLast ? x - labelWidth : x - labelWidth / 2);
        const auto justification = isFirst ? juce::Justification::centredLeft
                                           : (isLast ? juce::Justification::centredRight : juce::Justification::centred);

        drawLabel (g, timeLabelText (division, graphWindowSeconds), labelX, 417, labelWidth, 20, 11, MeterPalette::textMuted, false, justification);
    }
}

void drawTargetLine (juce::Graphics& g, float targetY)
{
    static constexpr float dashes[] { 4.0f, 4.0f };

    g.setColour (MeterPalette::accent.withAlpha (0.55f));
    // Dashes of four units with gaps of four; the 2 is the number of entries in the array.
    g.drawDashedLine ({ historyArea.getX(), targetY, historyArea.getRight(), targetY }, dashes, 2, 1.0f, 0);
}

void drawTargetLabel (juce::Graphics& g, float target, float targetY)
{
    drawCaption (g, targetLabelText (target), 28, targetY - 8, 30, 16, 9, MeterPalette::accent, true, juce::Justification::centredRight);
}

void drawSideMeters (juce::Graphics& g, const MeterSnapshot& readings, float target)
{
    // Both meters and the mark across them share this height, so the warning fill ends where the
    // target line runs.
    const auto targetY = levelY (historyArea, target);

    drawSideMeter (g, 63, MeterPalette::accentPale, "M", readings.momentaryLufs, target, targetY);
    drawSideMeter (g, 90, MeterPalette::accent, "S", readings.shortTermLufs, target, targetY);

    // Over the side meters, and under the target's label.
    g.setColour (MeterPalette::accent.withAlpha (0.8f));
    g.drawHorizontalLine (juce::roundToInt (targetY), 57, 112);
    drawTargetLabel (g, target, targetY);
}

void drawDistribution (juce::Graphics& g, const Distribution& distribution, float target)
{
    // With no counted points there is nothing to divide by, so the bars are left out, but the
    // baseline and the scale still appear.
    if (distribution.largest > 0)
    {
        for (int bin = 0; bin < distributionBinCount; ++bin)
        {
            // Heights are relative to the fullest bin, which takes the full 40 units. With a
            // largest count of 50, a bin of 25 is 20 units high and its top lies at 575 - 20 =
            // 555.
            const auto h = (float) distribution.counts[(size_t) bin] / (float) distribution.largest * distributionHeight;

            if (h > 0.0f)
            {
                g.setColour (distributionBinColour (bin, target));
                g.fillRect (distributionLeft + (float) bin / (float) distributionBinCount * distributionWidth,
                            distributionBaseline - h, distributionBarWidth, h);
            }
        }
    }

    g.setColour (MeterPalette::border);
    g.drawHorizontalLine ((int) distributionBaseline, distributionLeft, distributionLeft + distributionWidth);

    for (const auto level : { -60, -30, 0 })
    {
        // Maps -60 ... 0 evenly onto the width of the bars: -30 gives 426 + 0.5 * 224 = 538.
        const auto x = distributionLeft + (float) (level + 60) / 60.0f * distributionWidth;
        drawCaption (g, juce::String (level), x - 14, 579, 28, 15, 8, MeterPalette::textMuted, false, juce::Justification::centred);
    }
}

void drawOverviewWindowBox (juce::Graphics& g, int graphWindowSeconds)
{
    const auto w = overviewWindowWidth (graphWindowSeconds);
    // Set against the right edge, because the newest points lie there and the graph window shows
    // the newest ones.
    const juce::Rectangle<float> box { overviewArea.getRight() - w, overviewArea.getY(), w, overviewArea.getHeight() };

    g.setColour (MeterPalette::text.withAlpha (0.025f));
    g.fillRect (box);
    g.setColour (MeterPalette::textMuted);
    g.drawRect (box, 1.0f);
}

/** Where point i of a plot lies: the newest on the right edge, neighbours one pitch apart. */
struct PointPlacement
{
    float right;
    float pitch;
    int count;

    // Counts back from the newest point, so a history that is still filling leaves the left part
    // empty. In a 10-second window the pitch is 510 / 99, about 5.15; with 40 points, point 0 lies
    // at 652 - 39 * 5.15, about 451.
    float x (int i) const { return right - (float) (count - 1 - i) * pitch; }
};

/** One of the two plots: its area, where its points lie and how it is drawn.
    The plots are drawn in window pixels, each path under the transform from the
    design canvas that paint applies to everything else: the same pixels, and
    clip rectangles that lie exactly on window pixels. */
struct Plot
{
    juce::Rectangle<float> area;
    PointPlacement placement;
    bool overview;
    float target;
    juce::AffineTransform toWindow;

    // The window's chrome with the short-term gradients over the whole of both
    // plots, at the window's size; null when there is none.
    const juce::Image* backdrop;

    juce::Rectangle<int> inWindow (juce::Rectangle<int> canvasArea) const { return canvasArea.transformedBy (toWindow); }
};

/** From the area's top down to its bottom the short-term area fades out. */
juce::ColourGradient shortTermGradient (juce::Rectangle<float> area, bool overview)
{
    // Both ends have the same x, so the colour depends on the height alone and not on the curve.
    // That is why the gradient can be painted beforehand over the whole plot and copied wherever
    // the area covers a pixel.
    return juce::ColourGradient (MeterPalette::accent.withAlpha (overview ? 0.32f : 0.28f), 0.0f, area.getY(),
                                 MeterPalette::accent.withAlpha (0.025f), 0.0f, area.getBottom(), false);
}

/** Window pixels that the short-term area of points begin ... end - 1 covers
    wholly, collected run by run: the columns between a run's first and last
    point and the rows below its lowest point down to the bottom of the plot,
    each kept one pixel away from those lines so that no antialiased edge of
    the area reaches them. */
juce::RectangleList<int> whollyCoveredPixels (const float* points, int begin, int end, const Plot& plot)
{
    // A quarter of the longest window: close enough to the curve, and few
    // enough rectangles for the clip that leaves them out to stay cheap.
    constexpr int pointsPerRun = 150;

    // The bottom of a rectangle is exclusive. At scale 1 the history area ends at 412, so
    // bottomRow is 411, the last row copied is 410 and row 411 is left to the gradient.
    const auto bottomRow = (int) std::floor (plot.area.getBottomLeft().transformedBy (plot.toWindow).y) - 1;
    juce::RectangleList<int> covered;

    // Neighbouring runs share a point, so no stretch of the curve is missed: 600 points give the
    // runs 0-150, 150-300, 300-450 and 450-599. A segment of one point gives no run.
    for (int first = begin; first < end - 1; first += pointsPerRun)
    {
        const auto last = juce::jmin (first + pointsPerRun, end - 1);
        // Heights grow downwards, so the lowest point has the largest y. The lines between points
        // cannot fall below it, and all rows under it belong to the area across the whole run.
        auto lowestY = levelY (plot.area, points[first]);

        for (int i = first + 1; i <= last; ++i)
            lowestY = juce::jmax (lowestY, levelY (plot.area, points[i]));

        const auto runStart = juce::Point<float> (plot.placement.x (first), lowestY).transformedBy (plot.toWindow);
        const auto runEnd = juce::Point<float> (plot.placement.x (last), lowestY).transformedBy (plot.toWindow);
        // Rounding inwards plus one more pixel leaves a narrow strip between runs. If two runs
        // meet at x = 300.4, the left one ends before column 299 and the right one starts at 302,
        // so columns 299 to 301 are blended by the gradient.
        const auto pixels = juce::Rectangle<int>::leftTopRightBottom ((int) std::ceil (runStart.x) + 1, (int) std::ceil (runStart.y) + 1,
                                                                      (int) std::floor (runEnd.x) - 1, bottomRow);

        // A short run or a low level can leave no room between the margins. With the lowest point
        // at 411.5 and scale 1, the top would be 413 and the bottom 411.
        if (! pixels.isEmpty())
            covered.addWithoutMerging (pixels);
    }

    return covered;
}

/** Where the area covers whole pixels its gradient gives the backdrop's pixels,
    so those are copied, and the gradient is blended only over the rest. */
void fillShortTermArea (juce::Graphics& g, const juce::Path& area, const float* points, int begin, int end, const Plot& plot)
{
    // The exclusions below must end with this fill, or the line drawn afterwards would be missing
    // wherever pixels were copied.
    juce::Graphics::ScopedSaveState fillState (g);

    if (plot.backdrop != nullptr)
    {
        // Images are drawn with the opacity of the current fill, and an earlier colour may have
        // been translucent.
        g.setOpacity (1.0f);

        for (const auto& pixels : whollyCoveredPixels (points, begin, end, plot))
        {
            // The backdrop has the window's size and origin, so the same rectangle names the
            // source and the destination. The clipped image refers to the backdrop's pixels and
            // does not copy them first.
            g.drawImageAt (plot.backdrop->getClippedImage (pixels), pixels.getX(), pixels.getY());
            // These pixels already contain the gradient; blending it over them again would make
            // them stronger than their surroundings.
            g.excludeClipRegion (pixels);
        }
    }

    juce::FillType gradient (shortTermGradient (plot.area, plot.overview));
    // The gradient is defined on the canvas, so it needs the same transform as the path to end at
    // the plot's bottom edge.
    gradient.transform = plot.toWindow;
    g.setFillType (gradient);
    g.fillPath (area, plot.toWindow);
}

/** The outline that strokePath would fill on the design canvas, made once so
    that it can be filled twice. */
juce::Path strokeOutline (juce::Graphics& g, const juce::Path& line, float thickness, const Plot& plot)
{
    // The square root of the determinant is the mean scale of the two axes: at 1.5 by 1.5 it is
    // the root of 2.25, which is 1.5. It sets how finely the outline is worked out, since the
    // outline is made in canvas units and enlarged later.
    const auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor() * std::sqrt (std::abs (plot.toWindow.getDeterminant()));

    juce::Path outline;
    juce::PathStrokeType (thickness).createStrokedPath (outline, line, {}, pixelScale);
    return outline;
}

/** The area and the line turn red where they rise above the target. */
void paintAboveTarget (juce::Graphics& g, const juce::Path& area, const juce::Path& lineOutline, const Plot& plot)
{
    juce::Graphics::ScopedSaveState clipState (g);
    auto aboveTarget = roundedRectangle (plot.area);
    // The strip runs from the top of the plot down to the target. A target of 0 has the fraction 1
    // and gives height 0; one of -60 has the fraction 0 and gives the full height.
    aboveTarget.setHeight (juce::jmax (0, juce::roundToInt ((float) aboveTarget.getHeight() * (1.0f - levelFraction (plot.target)))));
    g.reduceClipRegion (plot.inWindow (aboveTarget));

    g.setColour (MeterPalette::warning.withAlpha (0.42f));
    g.fillPath (area, plot.toWindow);
    g.setColour (MeterPalette::warning);
    g.fillPath (lineOutline, plot.toWindow);
}

/** The short-term area and line of the finite points begin ... end - 1. */
void plotShortTermSegment (juce::Graphics& g, const float* points, int begin, int end, const Plot& plot)
{
    // The points must be finite and begin must be less than end, which plotShortTerm ensures by
    // the way it cuts its runs.
    const auto bottom = plot.area.getBottom();
    const auto firstX = plot.placement.x (begin);
    const auto firstY = levelY (plot.area, points[begin]);

    juce::Path area, line;
    // A path stores three numbers for a point, its kind, x and y. The area adds two bottom corners
    // and a closing mark, 3 + 3 + 1 = 7 numbers, which the 8 covers.
    area.preallocateSpace (3 * (end - begin) + 8);
    line.preallocateSpace (3 * (end - begin) + 3);
    area.startNewSubPath (firstX, bottom);
    area.lineTo (firstX, firstY);
    line.startNewSubPath (firstX, firstY);

    for (int i = begin + 1; i < end; ++i)
    {
        const auto x = plot.placement.x (i);
        const auto y = levelY (plot.area, points[i]);
        area.lineTo (x, y);
        line.lineTo (x, y);
    }

    // Goes straight down from the last point; closing the path then runs back along the bottom to
    // the first.
    area.lineTo (plot.placement.x (end - 1), bottom);
    area.closeSubPath();

    // The order matters: the line lies over the area, and the red overlay over both.
    fillShortTermArea (g, area, points, begin, end, plot);

    const auto lineOutline = strokeOutline (g, line, plot.overview ? 0.8f : 1.5f, plot);
    g.setColour (MeterPalette::accent);
    g.fillPath (lineOutline, plot.toWindow);

    if (! plot.overview)
        paintAboveTarget (g, area, lineOutline, plot);
}

/** Each run of finite points is a segment of its own; gaps end it. */
void plotShortTerm (juce::Graphics& g, const float* points, int count, const Plot& plot)
{
    for (int begin = 0; begin < count;)
    {
        if (! std::isfinite (points[begin]))
        {
            ++begin;
            continue;
        }

        // With finite points at 0, 1 and 3 and a gap at 2, the segments are 0 to 1 and 3 alone.
        // Joining them would draw a curve through time without a reading.
        auto end = begin + 1;

        while (end < count && std::isfinite (points[end]))
            ++end;

        plotShortTermSegment (g, points, begin, end, plot);
        begin = end;
    }
}

void plotMomentary (juce::Graphics& g, const float* points, int count, const Plot& plot)
{
    juce::Path line;
    line.preallocateSpace (3 * count);
    bool started = false;

    for (int i = 0; i < count; ++i)
    {
        const auto value = points[i];

        if (! std::isfinite (value))
        {
            // The next finite point starts a new part of the same path, so gaps stay open although
            // the whole line is filled in one go.
            started = false;
            continue;
        }

        const auto x = plot.placement.x (i);
        const auto y = levelY (plot.area, value);

        if (started)
            line.lineTo (x, y);
        else
            line.startNewSubPath (x, y);

        started = true;
    }

    // A path counts as empty while it holds no line, so this also covers a history of nothing but
    // isolated points.
    if (line.isEmpty())
        return;

    g.setColour (MeterPalette::accentPale.withAlpha (plot.overview ? 0.6f : 0.9f));
    g.fillPath (strokeOutline (g, line, plot.overview ? 0.7f : 1.4f, plot), plot.toWindow);
}
} // namespace

void paintHistoryPlot (juce::Graphics& g, const HistoryPoints& history, juce::Rectangle<float> area,
                       int first, int count, int span, bool overview, float target,
                       const juce::AffineTransform& canvasToWindow, const juce::Image* backdrop)
{
    // The pitch comes from the span and not from the count, so the spacing stays the same while
    // the history fills. The lower limit of 1 avoids a division by zero for a span of one point.
    const Plot plot { area, { area.getRight(), area.getWidth() / (float) juce::jmax (span - 1, 1), count },
                      overview, target, canvasToWindow, backdrop };
    const auto clip = plot.inWindow (roundedRectangle (area));

    // A repaint of some other part of the window ends here, before any path is built.
    if (! g.clipRegionIntersects (clip))
        return;

    juce::Graphics::ScopedSaveState plotState (g);
    g.reduceClipRegion (clip);

    // The plots index from the first point shown, so first + count must not exceed the points
    // stored.
    plotShortTerm (g, history.shortTerm.data() + first, count, plot);
    plotMomentary (g, history.momentary.data() + first, count, plot);
}

void paintHistoryBackdrop (juce::Graphics& g)
{
    // Areas and overview flags must match the ones paintGraphs passes to paintHistoryPlot, or
    // copied pixels would differ from blended ones.
    g.setGradientFill (shortTermGradient (historyArea, false));
    g.fillRect (historyArea);
    g.setGradientFill (shortTermGradient (overviewArea, true));
    g.fillRect (overviewArea);
}

void paintGraphChrome (juce::Graphics& g, float target, int graphWindowSeconds)
{
    drawCaptions (g, graphWindowSeconds);
    drawLegendMarks (g);

    g.setColour (MeterPalette::border);
    g.drawVerticalLine (123, historyArea.getY(), overviewArea.getBottom());

    drawLevelGrid (g, target);
    drawTimeGrid (g, graphWindowSeconds);
    drawTargetLine (g, levelY (historyArea, target));

    // Opaque, and part of the chrome, so the backdrop made from the chrome has it under the
    // strip's gradient.
    g.setColour (overviewBackground);
    g.fillRect (overviewArea);
}

void paintGraphs (juce::Graphics& g, const MeterPaintState& state, const juce::AffineTransform& canvasToWindow)
{
    const auto target = state.frame.settings.target;
    const auto& history = state.frame.history;
    const auto span = pointsPerSecond * state.graphWindowSeconds;
    // A 30-second window spans 300 points. With 120 stored, all are shown from index 0; with 600
    // stored, 300 are shown from index 300.
    const auto shown = juce::jlimit (0, history.count, span);
    const auto first = history.count - shown;

    {
        // The canvas transform must be gone before the plots are drawn: they work in window pixels
        // and apply it themselves, so it would count twice.
        juce::Graphics::ScopedSaveState canvasState (g);
        g.addTransform (canvasToWindow);
        drawSideMeters (g, state.frame.readings, target);

        // Tested before the call, so that the points are not even counted when the distribution is
        // not being repainted.
        if (isInClipRegion (g, distributionArea))
            drawDistribution (g, countDistribution (history.momentary.data() + first, shown), target);
    }

    paintHistoryPlot (g, history, historyArea, first, shown, span, false, target, canvasToWindow, state.historyBackdrop);
    // The strip's span is the full capacity, so its time scale does not change with the graph
    // window.
    paintHistoryPlot (g, history, overviewArea, 0, history.count, HistoryPoints::capacity, true, target, canvasToWindow, state.historyBackdrop);

    juce::Graphics::ScopedSaveState canvasState (g);
    g.addTransform (canvasToWindow);
    // Drawn after the strip's plot, because its faint fill and its outline lie over the curves.
    drawOverviewWindowBox (g, state.graphWindowSeconds);
}
