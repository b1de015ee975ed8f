#pragma once

#include "FileReport.h"
#include "measuring/MeasurementResult.h"
#include "profiles/DeliveryTarget.h"

/** One file's part of the HTML report: its row of the table of files and, for
    a measured file, its section: the readings, the verdict's reasons, what the file states of its loudness, when
    the true peak and the profile's limits were passed, the history and
    distribution pictures, and the channels' levels. */
class HtmlFileEntry
{
public:
    static FileReport::PageEntry of (const MeasurementResult&, const DeliveryTarget*);

    /** A stretch of the programme where a reading stayed above a limit. */
    struct Passage
    {
        double startSeconds, endSeconds;
        float highest;
    };

    /** The stretches of 100 ms steps whose value of the series lies above the
        limit: as the table shows the value (one decimal) when asShown, as
        measured otherwise (the true peak against its ceiling). */
    static std::vector<Passage> passagesAbove (const std::vector<HistoryPoint>&, float HistoryPoint::* series, float limit, bool asShown);

private:
    static juce::String kindOf (const MeasurementResult&, const DeliveryTarget*);
    static juce::String cells (const MeasurementResult&, const juce::String& kind, const DeliveryTarget*);
    static juce::String section (const MeasurementResult&, const juce::String& kind, const DeliveryTarget*);
    static juce::String verdictBlock (const MeasurementResult&, const juce::String& kind, const DeliveryTarget*);
    static juce::String readingsTable (const MeasurementResult&, const DeliveryTarget*);
    static juce::String statedRow (const MeasurementResult&);
    static juce::String eventsBlock (const MeasurementResult&, const DeliveryTarget*);
    static juce::String channelsTable (const MeasurementResult&);
};
