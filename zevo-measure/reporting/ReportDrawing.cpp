/*
 * Builds the report's two SVG pictures as strings from the 100 ms history points. The history
 * picture merges the points into a limited number of columns, then draws momentary loudness as
 * vertical strokes and short-term loudness and true peak as lines over a level grid and time axis.
 * The distribution picture counts momentary values in bins and draws them as bars. Both work in
 * fixed drawing units, where y grows downwards.
 */
#include "ReportDrawing.h"

#include "profiles/LevelText.h"

#include <algorithm>
#include <cmath>

namespace
{
    // The drawing's own units; the page scales it to its width.
    constexpr int width = 960, left = 52, right = 926;
    // The space below the bottom edge, 28 units here, holds the axis labels.
    constexpr int historyHeight = 300, historyTop = 10, historyBottom = 272;
    constexpr int distributionHeight = 150, distributionTop = 8, distributionBottom = 124;
    constexpr float lowestLevel = -60.0f, highestLevel = 3.0f;

    // Whole numbers lose their ".0", which keeps the paths short: "114.0" becomes "114".
    juce::String number (double value)
    {
        const auto text = LevelText::number (value, 1);
        return text.endsWith (".0") ? text.dropLastCharacters (2) : text;
    }

    double yOf (float level, int top, int bottom)
    {
        // Levels off the scale land on its edge, so minus infinity is drawn at the bottom. In the
        // history picture -23 gives 10 + 26 / 63 * 262, about 118.1.
        const auto clamped = juce::jlimit (lowestLevel, highestLevel, level);
        return top + (double) (highestLevel - clamped) / (double) (highestLevel - lowestLevel) * (bottom - top);
    }

    double historyY (float level) { return yOf (level, historyTop, historyBottom); }

    juce::String horizontalLine (double y, const char* cssClass)
    {
        return "<path class=\"" + juce::String (cssClass) + "\" d=\"M" + juce::String (left) + " " + number (y) + "H"
               + juce::String (right) + "\"/>";
    }

    // The content is inserted unescaped and must hold no markup characters. The default anchor
    // ends the text at x, which sets the level labels against the plot's left edge.
    juce::String text (double x, double y, const juce::String& content, const char* anchor = "end")
    {
        return "<text x=\"" + number (x) + "\" y=\"" + number (y) + "\" text-anchor=\"" + anchor + "\">" + content + "</text>";
    }

    /** The level grid every 10 LU with its labels, and the target band and ceiling. */
    juce::String levelGrid (const ReportDrawing::Marks& marks, int top, int bottom)
    {
        juce::String svg;

        if (marks.targetLufs)
        {
            // The louder limit has the smaller y and so is the band's top edge. A target of -23
            // with a tolerance of 1 runs from 114 to about 122.3 in the history picture. The
            // minimum height of 1 keeps a band of zero tolerance visible.
            const auto high = yOf (*marks.targetLufs + marks.toleranceLu, top, bottom);
            const auto low = yOf (*marks.targetLufs - marks.toleranceLu, top, bottom);
            svg << "<rect class=\"band\" x=\"" << left << "\" y=\"" << number (high) << "\" width=\"" << (right - left)
                << "\" height=\"" << number (std::max (1.0, low - high)) << "\"/>";
        }

        for (int level = 0; level >= (int) lowestLevel; level -= 10)
        {
            const auto y = yOf ((float) level, top, bottom);
            svg << horizontalLine (y, "grid") << text (left - 6, y + 4, number (level));
        }

        return svg + horizontalLine (yOf (marks.ceilingDbtp, top, bottom), "ceiling");
    }

    /** Seconds between time marks: about eight across the file. */
    double timeStep (double seconds)
    {
        // Takes the first step that fits at most eight times: 200 seconds get 30, since 15 would
        // fit over thirteen times. Beyond 16 hours the step is a whole number of hours, such as 3
        // for a file of 20.
        for (const double step : { 1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0, 900.0, 1800.0, 3600.0, 7200.0 })
            if (seconds / step <= 8.0)
                return step;

        return std::ceil (seconds / 8.0 / 3600.0) * 3600.0;
    }

    juce::String timeAxis (double seconds)
    {
        juce::String svg;
        const auto step = timeStep (seconds);

        for (double t = 0.0; t <= seconds + 1e-9; t += step)
        {
            // The lower bound avoids dividing zero by zero for an empty history, which gets a
            // single mark at the left.
            const auto x = left + t / std::max (seconds, 0.1) * (right - left);
            const auto clock = LevelText::hoursClockTime (t);
            // The label drops the clock text's part after its last dot.
            svg << "<path class=\"grid\" d=\"M" << number (x) << " " << historyTop << "V" << historyBottom << "\"/>"
                << text (x, historyBottom + 18, clock.upToLastOccurrenceOf (".", false, false), "middle");
        }

        return svg;
    }

    struct Column
    {
        // The starting infinities give way to the first real value; a column without one keeps
        // them and is left out of the drawing.
        float momentaryLow = INFINITY, momentaryHigh = -INFINITY, shortTerm = -INFINITY, truePeak = -INFINITY;
    };

    Column columnOf (const std::vector<HistoryPoint>& history, size_t first, size_t end)
    {
        Column column;

        for (auto k = first; k < end; ++k)
        {
            const auto& point = history[k];

            // Silent steps are skipped, or their minus infinity would pull the low end to the
            // bottom of the scale.
            if (std::isfinite (point.momentaryLufs))
            {
                column.momentaryLow = std::min (column.momentaryLow, point.momentaryLufs);
                column.momentaryHigh = std::max (column.momentaryHigh, point.momentaryLufs);
            }

            column.shortTerm = std::max (column.shortTerm, point.shortTermLufs);
            column.truePeak = std::max (column.truePeak, point.truePeakDbtp);
        }

        return column;
    }

    /** A line through the columns' values, broken where a value is missing. */
    struct Polyline
    {
        juce::String path;
        bool drawing = false;

        void add (double x, float level)
        {
            // A missing value ends the line, and the next finite one starts anew with "M", so no
            // stroke bridges the gap.
            if (! std::isfinite (level))
            {
                drawing = false;
                return;
            }

            // After the first point, "x y" pairs continue the line without a command letter.
            path << (drawing ? " " : "M") << juce::roundToInt (x) << " " << number (historyY (level));
            drawing = true;
        }
    };
}

juce::String ReportDrawing::history (const std::vector<HistoryPoint>& points, const Marks& marks)
{
    const auto seconds = points.empty() ? 0.0 : points.back().seconds;
    // With no points there are no columns, so the divisions in the loop are never reached.
    const auto columns = std::min (points.size(), (size_t) historyColumns);
    juce::String momentary;
    Polyline shortTerm, truePeak;

    for (size_t i = 0; i < columns; ++i)
    {
        // The ranges join without gap or overlap, and each holds at least one point because there
        // are no more columns than points. Ten points in four columns give 0-2, 2-5, 5-7 and 7-10,
        // the end excluded.
        const auto first = i * points.size() / columns, end = (i + 1) * points.size() / columns;
        const auto column = columnOf (points, first, end);
        // The middle of the range: for points 2-5 of ten, 52 + 0.35 * 874, rounded to 358.
        const auto x = left + ((double) (first + end) / 2.0) / (double) points.size() * (right - left);

        // The stroke runs from the loudest to the quietest value; the extra unit keeps it visible
        // when the two are equal.
        if (std::isfinite (column.momentaryHigh))
            momentary << "M" << juce::roundToInt (x) << " " << number (historyY (column.momentaryHigh))
                      << "V" << number (historyY (column.momentaryLow) + 1.0);

        shortTerm.add (x, column.shortTerm);
        truePeak.add (x, column.truePeak);
    }

    return "<svg class=\"history\" viewBox=\"0 0 " + juce::String (width) + " " + juce::String (historyHeight)
           + "\" role=\"img\"><title>Loudness over the whole file</title>"
           + levelGrid (marks, historyTop, historyBottom) + timeAxis (seconds)
           + "<path class=\"momentary\" d=\"" + momentary + "\"/>"
           + "<path class=\"short-term\" d=\"" + shortTerm.path + "\"/>"
           + "<path class=\"true-peak\" d=\"" + truePeak.path + "\"/></svg>";
}

juce::String ReportDrawing::distribution (const std::vector<HistoryPoint>& points, const Marks& marks)
{
    // The momentary loudness of every 100 ms step, in 1 LU bins from -60 to 0 LUFS.
    constexpr int bins = 60;
    std::vector<int> counts ((size_t) bins, 0);

    // Values below -60 and missing ones are left out rather than piled into the lowest bin, while
    // 0 and above go into the last. A value of -22.6 falls in bin 37, which spans -23 to -22.
    for (const auto& point : points)
        if (std::isfinite (point.momentaryLufs) && point.momentaryLufs >= lowestLevel)
            ++counts[(size_t) juce::jlimit (0, bins - 1, (int) std::floor (point.momentaryLufs - lowestLevel))];

    // At least 1, so that the heights do not divide by zero when nothing was counted.
    const auto most = std::max (1, *std::max_element (counts.begin(), counts.end()));
    const double binWidth = (double) (right - left) / bins;
    juce::String bars;

    for (int i = 0; i < bins; ++i)
    {
        if (counts[(size_t) i] == 0)
            continue;

        // Heights are relative to the fullest bin, which fills the whole 116 units.
        const double height = (double) counts[(size_t) i] / most * (distributionBottom - distributionTop);
        // One unit is taken off each side of a bar, leaving a gap of two between neighbours.
        bars << "<rect x=\"" << number (left + i * binWidth + 1.0) << "\" y=\"" << number (distributionBottom - height)
             << "\" width=\"" << number (binWidth - 2.0) << "\" height=\"" << number (height) << "\"/>";
    }

    juce::String axis;
    for (int level = (int) lowestLevel; level <= 0; level += 10)
        axis << text (left + (level - lowestLevel) * binWidth, distributionBottom + 18, number (level) + " LUFS", "middle");

    // The line marks the level itself, not a bin's middle: -23 lies at 52 + 37 * 874 / 60, about
    // 591, the left edge of its bin.
    const auto target = marks.targetLufs
        ? "<path class=\"target\" d=\"M" + number (left + (*marks.targetLufs - lowestLevel) * binWidth) + " "
              + juce::String (distributionTop) + "V" + juce::String (distributionBottom) + "\"/>"
        : juce::String();

    // Later elements are painted over earlier ones, so the target line stays visible across the
    // bars.
    return "<svg class=\"distribution\" viewBox=\"0 0 " + juce::String (width) + " " + juce::String (distributionHeight)
           + "\" role=\"img\"><title>How often each momentary loudness occurred</title>"
           + "<path class=\"grid\" d=\"M" + juce::String (left) + " " + juce::String (distributionBottom) + "H" + juce::String (right) + "\"/>"
           + "<g class=\"bars\">" + bars + "</g>" + target + axis + "</svg>";
}
