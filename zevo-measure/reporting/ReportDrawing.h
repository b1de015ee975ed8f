#pragma once

#include "meter/HistoryPoint.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/** The HTML report's pictures of one measurement, as inline SVG: the loudness
    history over the whole file, thinned to what a screen shows, and the
    distribution of the momentary loudness. */
class ReportDrawing
{
public:
    /** What the pictures mark beside the readings: the target band and the true-peak ceiling. */
    struct Marks
    {
        std::optional<float> targetLufs;
        float toleranceLu = 0.0f;
        float ceilingDbtp = -1.0f;
    };

    /** Columns the history is thinned to: each shows the span of the momentary
        loudness, the highest short-term loudness and the highest true peak of its steps. */
    static constexpr int historyColumns = 450;

    static juce::String history (const std::vector<HistoryPoint>&, const Marks&);
    static juce::String distribution (const std::vector<HistoryPoint>&, const Marks&);
};
