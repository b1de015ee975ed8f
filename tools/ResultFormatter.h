#pragma once

#include "MeasurementResult.h"

/** Turns measurement results into the texts zevo-measure prints or writes. */
class ResultFormatter
{
public:
    /** One JSON object on one line; missing values (negative infinity) are null. */
    static juce::String toJson (const MeasurementResult&);

    /** A readable block of text with "−∞" for missing values. */
    static juce::String toTable (const MeasurementResult&);

    /** The 100 ms history points: time, momentary and short-term loudness. */
    static juce::String toHistoryCsv (const MeasurementResult&);

    /** One line naming the file and what went wrong, for results that were not measured. */
    static juce::String toErrorLine (const MeasurementResult&);

private:
    static juce::String jsonNumber (double value, int decimals);
    static juce::String jsonPair (const float (&values)[2]);
    static juce::String reading (double value, int decimals);
    static juce::String statusText (const MeasurementResult&);
};
