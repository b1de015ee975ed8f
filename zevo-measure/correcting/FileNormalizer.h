#pragma once

#include "FileCorrection.h"
#include "GainFileWriter.h"
#include "measuring/OfflineMeasurement.h"
#include "profiles/DeliveryTarget.h"

#include <optional>

/** Writes a copy of a measured file at the target loudness and measures the
    copy again. The original is only read. */
class FileNormalizer
{
public:
    /** Files whose own format is lossy or not written again get a copy in
        losslessFormat ("flac" or "wav"), named with its extension, or none
        when it is empty. With a fixed gain, as an album's files take, every
        copy gets that gain as it is; otherwise each file gets its own. */
    FileNormalizer (const DeliveryTarget&, const OfflineMeasurement&, const juce::String& losslessFormat = {},
                    std::optional<LoudnessGain> fixedGain = {});

    /** Corrects the file that gave the measured readings into outputFile,
        replacing an existing file there only when replaceExisting is true.
        The file is opened once, as it was for measuring: its samples and its
        own format come from that reader. */
    FileCorrection correct (const juce::File& input, const MeasurementResult& measured,
                            const juce::File& outputFile, bool replaceExisting) const;

private:
    static bool writesOwnFormat (const CheckedAudioReader&);
    std::optional<GainFileWriter::Format> copyFormatFor (CheckedAudioReader&) const;
    static juce::String whyNoCopy (const CheckedAudioReader&);
    juce::String writeAndMeasure (const GainFileWriter&, juce::int64 frames, const juce::File& outputFile, bool replaceExisting,
                                  const MeasurementResult& measured, FileCorrection&) const;
    MeasurementResult measureWritten (const juce::File& readablePath, const juce::String& name) const;
    static juce::String differenceFrom (const MeasurementResult& measured, const MeasurementResult& written);

    const DeliveryTarget& delivery;
    const OfflineMeasurement& measurement;
    std::optional<LoudnessGain> fixedGain;
    juce::String losslessFormat;
};
