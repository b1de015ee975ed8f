#pragma once

#include "measuring/DeliveryTarget.h"
#include "FileCorrection.h"
#include "measuring/OfflineMeasurement.h"

class GainFileWriter;

/** Writes a copy of a measured file at the target loudness and measures the
    copy again. The original is only read. */
class FileNormalizer
{
public:
    FileNormalizer (const DeliveryTarget&, const OfflineMeasurement&);

    /** Corrects the file that gave the measured readings into outputFile,
        replacing an existing file there only when replaceExisting is true. */
    FileCorrection correct (const juce::File& input, const MeasurementResult& measured,
                            const juce::File& outputFile, bool replaceExisting) const;

private:
    juce::String writeAndMeasure (const GainFileWriter&, juce::int64 frames, const juce::File& outputFile, bool replaceExisting,
                                  const MeasurementResult& measured, FileCorrection&) const;
    MeasurementResult measureWritten (const juce::File& readablePath, const juce::String& name) const;
    static juce::String differenceFrom (const MeasurementResult& measured, const MeasurementResult& written);

    const DeliveryTarget& delivery;
    const OfflineMeasurement& measurement;
};
