#pragma once

#include "MeasurementResult.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

class ZEVOLoudnessProcessor;

/** Renders audio through a fresh ZEVOLoudnessProcessor the way a host renders
    offline, in blocks of a fixed size, and collects its final readings and
    its whole 100 ms history. */
class OfflineMeasurement
{
public:
    /** Called with the fraction rendered so far, from 0 to 1. */
    using ProgressCallback = std::function<void (double)>;

    explicit OfflineMeasurement (int blockSize, ProgressCallback onProgress = {});

    MeasurementResult measureFile (const juce::File& file) const;
    MeasurementResult measureReader (const juce::String& name, juce::AudioFormatReader& reader) const;

    /** The frames the reader really holds, which a damaged header may overstate. */
    static juce::int64 framesToRender (const juce::AudioFormatReader&);

private:
    static MeasurementResult unreadable (const juce::String& name, const juce::String& problem);
    void render (ZEVOLoudnessProcessor&, juce::AudioFormatReader&, std::vector<HistoryPoint>&) const;
    static void collectNewHistory (const ZEVOLoudnessProcessor&, std::vector<HistoryPoint>&);
    static MeasurementResult::Outcome outcomeOf (const ZEVOLoudnessProcessor&);

    int blockSize;
    ProgressCallback onProgress;
};
