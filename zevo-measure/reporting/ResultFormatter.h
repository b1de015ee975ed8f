#pragma once

#include "profiles/DeliveryTarget.h"
#include "measuring/MeasurementResult.h"

/** Turns measurement results into the texts zevo-measure prints or writes. */
class ResultFormatter
{
public:
    /** One JSON object on one line; missing values (negative infinity) are null.
        With a delivery target it also holds the verdict; moreFields, each
        "\"key\":value", are added at its end. */
    static juce::String toJson (const MeasurementResult&, const DeliveryTarget* = nullptr, const juce::StringArray& moreFields = {});

    /** A readable block of text with "−∞" for missing values, and PASS or FAIL
        with the reason when there is a delivery target. */
    static juce::String toTable (const MeasurementResult&, const DeliveryTarget* = nullptr);

    /** The header line of the CSV summary, and one row of it per file: a file
        that was not measured has empty readings and its problem as the verdict. */
    static juce::String csvHeader();
    static juce::String toCsvRow (const MeasurementResult&, const DeliveryTarget* = nullptr);

    /** The 100 ms history points: time, momentary and short-term loudness. */
    static juce::String toHistoryCsv (const MeasurementResult&);

    /** One line naming the file and what went wrong, for results that were not measured. */
    static juce::String toErrorLine (const MeasurementResult&);

    /** The pieces the texts are made of: a JSON number (null when missing), a
        reading for the table ("−∞" when missing), a verdict, one row of the
        table, a CSV field (quoted where needed) and a CSV number (empty when missing). */
    static juce::String jsonNumber (double value, int decimals);
    static juce::String reading (double value, int decimals);
    static juce::String verdictText (const DeliveryTarget::Verdict&);
    static juce::String tableRow (const juce::String& caption, const juce::String& value);
    /** PASS or FAIL with the reason, DAMAGED with the damage, or nothing without a target. */
    static juce::String verdictText (const MeasurementResult&, const DeliveryTarget*);
    static juce::String csvField (const juce::String&);
    static juce::String csvNumber (double value, int decimals);

    /** The verdict of the check: the target's, failed also by a damaged file
        and by a file stating a loudness it does not have. */
    static DeliveryTarget::Verdict verdictOf (const MeasurementResult&, const DeliveryTarget&);

    /** What the file states of its loudness: "bext −23.00 LUFS, true peak
        −1.00 dBTP; ReplayGain −18.00 LUFS", empty when it states nothing. */
    static juce::String statedText (const StatedLoudness&);

private:
    /** Per-channel levels: two values for mono and stereo (null for a missing one), one per channel otherwise. */
    static juce::String jsonLevels (const MeasurementResult&, const std::vector<float>& values);
    static juce::String tableLevels (const MeasurementResult&, const std::vector<float>& values);
    static juce::String csvLevels (const MeasurementResult&, const std::vector<float>& values);
    static juce::StringArray channelLabels (const MeasurementResult&);
    static int levelCount (const MeasurementResult&);
    static juce::String statusText (const MeasurementResult&);
    static juce::String statedJson (const MeasurementResult&);
    static juce::String statedRows (const MeasurementResult&);
    static juce::StringArray statedCsvFields (const StatedLoudness&, const MeterSnapshot&);
    static bool isDamaged (const MeasurementResult&);
};
