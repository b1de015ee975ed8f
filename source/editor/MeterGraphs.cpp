#include "MeterGraphs.h"

#include "GraphRules.h"
#include "MeterDrawing.h"
#include "MeterPalette.h"
#include "processor/ZEVOLoudnessProcessor.h"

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
constexpr float distributionBarWidth = distributionWidth / (float) distributionBinCount - 0.45f;
constexpr int pointsPerSecond = 10;

const juce::Colour trackColour { 0xff060b13 };
const juce::Colour overviewBackground { 0xff09121e };

juce::Rectangle<int> roundedRectangle (juce::Rectangle<float> r)
{
    return { juce::roundToInt (r.getX()), juce::roundToInt (r.getY()), juce::roundToInt (r.getWidth()), juce::roundToInt (r.getHeight()) };
}

void drawCaptions (juce::Graphics& g, int graphWindowSeconds)
{
    const auto left = juce::Justification::centredLeft;
    drawCaption (g, "DISTRIBUTION / M", 426, 502, 172, 22, 10, MeterPalette::textMuted, true, left);
    drawCaption (g, juce::String (graphWindowSeconds) + " sec", 600, 502, 50, 22, 9, MeterPalette::textMuted, false, juce::Justification::centredRight);
    drawCaption (g, "LUFS", 35, 100, 76, 24, 12, MeterPalette::accent, true, juce::Justification::centred);
    drawCaption (g, "LOUDNESS HISTORY", 142, 100, 232, 24, 12, MeterPalette::text, true, left);
    drawCaption (g, "M", 416, 101, 20, 23, 10, MeterPalette::accentPale, false, left);
    drawCaption (g, "S", 463, 101, 20, 23, 10, MeterPalette::accent, false, left);
    drawCaption (g, "> target", 514, 101, 138, 23, 9, MeterPalette::textMuted, false, left);
}

void drawLegendMarks (juce::Graphics& g)
{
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

    if (std::isfinite (value) && top < bottom)
    {
        juce::Graphics::ScopedSaveState clipState (g);
        g.reduceClipRegion (juce::roundToInt (x), (int) historyArea.getY(), (int) sideMeterWidth, (int) historyArea.getHeight());

        g.setGradientFill (juce::ColourGradient (colour, x, top, colour.darker (0.35f), x, bottom, false));
        g.fillRect (x, top, sideMeterWidth, bottom - top);

        if (value > target)
        {
            g.setColour (MeterPalette::warning);
            g.fillRect (x, top, sideMeterWidth, targetY - top);
        }

        g.setColour (MeterPalette::text.withAlpha (0.9f));
        g.fillRect (x, top, sideMeterWidth, 1.5f);
    }

    drawLabel (g, letter, x - 5, 416, 26, 20, 12, colour, true, juce::Justification::centred);
    drawCaption (g, formatReading (value, 1), x - 10, 437, 36, 22, 10, MeterPalette::text, false, juce::Justification::centred);
}

void drawLevelGrid (juce::Graphics& g, float target)
{
    static constexpr int levels[] { 0, -3, -6, -9, -12, -18, -27, -36, -45, -54, -60 };

    for (const auto level : levels)
    {
        const auto y = levelY (historyArea, (float) level);
        g.setColour (MeterPalette::border.withAlpha (0.7f));
        g.drawHorizontalLine (juce::roundToInt (y), historyArea.getX(), historyArea.getRight());

        if (isLevelLabelShown ((float) level, target))
            drawCaption (g, juce::String (level), 30, y - 8, 28, 16, 9, MeterPalette::textMuted, false, juce::Justification::centredRight);
    }
}

void drawTimeGrid (juce::Graphics& g, int graphWindowSeconds)
{
    constexpr float labelWidth = 48.0f;

    for (int division = 0; division <= 4; ++division)
    {
        const auto x = historyArea.getX() + historyArea.getWidth() * (float) division * 0.25f;
        g.setColour (MeterPalette::border.withAlpha (0.4f));
        g.drawVerticalLine (juce::roundToInt (x), historyArea.getY(), historyArea.getBottom());

        const auto isFirst = division == 0;
        const auto isLast = division == 4;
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
    g.drawDashedLine ({ historyArea.getX(), targetY, historyArea.getRight(), targetY }, dashes, 2, 1.0f, 0);
}

void drawTargetLabel (juce::Graphics& g, float target, float targetY)
{
    drawCaption (g, targetLabelText (target), 28, targetY - 8, 30, 16, 9, MeterPalette::accent, true, juce::Justification::centredRight);
}

void drawDistribution (juce::Graphics& g, const Distribution& distribution, float target)
{
    if (distribution.largest > 0)
    {
        for (int bin = 0; bin < distributionBinCount; ++bin)
        {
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
        const auto x = distributionLeft + (float) (level + 60) / 60.0f * distributionWidth;
        drawCaption (g, juce::String (level), x - 14, 579, 28, 15, 8, MeterPalette::textMuted, false, juce::Justification::centred);
    }
}

void drawOverviewWindowBox (juce::Graphics& g, int graphWindowSeconds)
{
    const auto w = overviewWindowWidth (graphWindowSeconds);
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

    float x (int i) const { return right - (float) (count - 1 - i) * pitch; }
};

/** The short-term area and line of one run of finite points. */
struct ShortTermSegment
{
    juce::Path area;
    juce::Path line;
    float lastX = 0.0f;
    bool started = false;
};

void flushShortTermSegment (juce::Graphics& g, ShortTermSegment& segment, juce::Rectangle<float> rect,
                            bool overview, float target)
{
    if (! segment.started)
        return;

    const auto bottom = rect.getBottom();
    segment.area.lineTo (segment.lastX, bottom);
    segment.area.closeSubPath();

    g.setGradientFill (juce::ColourGradient (MeterPalette::accent.withAlpha (overview ? 0.32f : 0.28f), 0.0f, rect.getY(),
                                             MeterPalette::accent.withAlpha (0.025f), 0.0f, bottom, false));
    g.fillPath (segment.area);
    g.setColour (MeterPalette::accent);
    g.strokePath (segment.line, juce::PathStrokeType (overview ? 0.8f : 1.5f));

    if (! overview)
    {
        juce::Graphics::ScopedSaveState clipState (g);
        auto aboveTarget = roundedRectangle (rect);
        aboveTarget.setHeight (juce::jmax (0, juce::roundToInt ((float) aboveTarget.getHeight() * (1.0f - levelFraction (target)))));
        g.reduceClipRegion (aboveTarget);

        g.setColour (MeterPalette::warning.withAlpha (0.42f));
        g.fillPath (segment.area);
        g.setColour (MeterPalette::warning);
        g.strokePath (segment.line, juce::PathStrokeType (1.5f));
    }
}

void plotShortTerm (juce::Graphics& g, const float* points, int count, juce::Rectangle<float> rect,
                    const PointPlacement& placement, bool overview, float target)
{
    ShortTermSegment segment;
    const auto bottom = rect.getBottom();

    for (int i = 0; i < count; ++i)
    {
        const auto value = points[i];

        if (! std::isfinite (value))
        {
            flushShortTermSegment (g, segment, rect, overview, target);
            segment = {};
            continue;
        }

        const auto x = placement.x (i);
        const auto y = levelY (rect, value);

        if (segment.started)
        {
            segment.area.lineTo (x, y);
            segment.line.lineTo (x, y);
        }
        else
        {
            segment.area.startNewSubPath (x, bottom);
            segment.area.lineTo (x, y);
            segment.line.startNewSubPath (x, y);
            segment.started = true;
        }

        segment.lastX = x;
    }

    flushShortTermSegment (g, segment, rect, overview, target);
}

void plotMomentary (juce::Graphics& g, const float* points, int count, juce::Rectangle<float> rect,
                    const PointPlacement& placement, bool overview)
{
    juce::Path line;
    bool started = false;

    for (int i = 0; i < count; ++i)
    {
        const auto value = points[i];

        if (! std::isfinite (value))
        {
            started = false;
            continue;
        }

        const auto x = placement.x (i);
        const auto y = levelY (rect, value);

        if (started)
            line.lineTo (x, y);
        else
            line.startNewSubPath (x, y);

        started = true;
    }

    g.setColour (MeterPalette::accentPale.withAlpha (overview ? 0.6f : 0.9f));
    g.strokePath (line, juce::PathStrokeType (overview ? 0.7f : 1.4f));
}
} // namespace

void paintHistoryPlot (juce::Graphics& g, const HistoryPoints& history, juce::Rectangle<float> area,
                       int first, int count, int span, bool overview, float target)
{
    if (! isInClipRegion (g, area))
        return;

    juce::Graphics::ScopedSaveState plotState (g);
    g.reduceClipRegion (roundedRectangle (area));

    const PointPlacement placement { area.getRight(), area.getWidth() / (float) juce::jmax (span - 1, 1), count };

    plotShortTerm (g, history.shortTerm.data() + first, count, area, placement, overview, target);
    plotMomentary (g, history.momentary.data() + first, count, area, placement, overview);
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

    g.setColour (overviewBackground);
    g.fillRect (overviewArea);
}

void paintGraphs (juce::Graphics& g, const MeterPaintState& state)
{
    const auto target = state.processor.target.load();
    const auto targetY = levelY (historyArea, target);
    const auto& readings = state.readings;

    drawSideMeter (g, 63, MeterPalette::accentPale, "M", readings.momentaryLufs, target, targetY);
    drawSideMeter (g, 90, MeterPalette::accent, "S", readings.shortTermLufs, target, targetY);

    // Over the side meters, and under the target's label.
    g.setColour (MeterPalette::accent.withAlpha (0.8f));
    g.drawHorizontalLine (juce::roundToInt (targetY), 57, 112);
    drawTargetLabel (g, target, targetY);

    const auto history = HistoryPoints::read (state.processor);
    const auto span = pointsPerSecond * state.graphWindowSeconds;
    const auto shown = juce::jlimit (0, history.count, span);
    const auto first = history.count - shown;

    if (isInClipRegion (g, distributionArea))
        drawDistribution (g, countDistribution (history.momentary.data() + first, shown), target);

    paintHistoryPlot (g, history, historyArea, first, shown, span, false, target);
    paintHistoryPlot (g, history, overviewArea, 0, history.count, HistoryPoints::capacity, true, target);

    drawOverviewWindowBox (g, state.graphWindowSeconds);
}
