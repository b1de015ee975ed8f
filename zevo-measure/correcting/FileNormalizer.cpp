#include "FileNormalizer.h"

#include "reading/AudioFileOpener.h"
#include "GainFileWriter.h"
#include "UnfinishedFile.h"

namespace
{
    // Rounding and dither can lift the true peak of a copy made right at the
    // ceiling by a trace; each further attempt lowers the gain by what it passed.
    constexpr int attemptsToMeetTheCeiling = 3;
}

FileNormalizer::FileNormalizer (const DeliveryTarget& deliveryToMeet, const OfflineMeasurement& measurementToUse)
    : delivery (deliveryToMeet),
      measurement (measurementToUse)
{
}

FileCorrection FileNormalizer::correct (const juce::File& input, const MeasurementResult& measured,
                                        const juce::File& outputFile, bool replaceExisting) const
{
    FileCorrection correction;
    correction.gain = LoudnessGain::toReach (delivery, measured.snapshot);

    if (! correction.gain)
    {
        correction.notWritten = "no integrated loudness: too quiet or too short";
        return correction;
    }

    if (measured.invalidSamples > 0)
    {
        correction.notWritten = "it holds samples that are not numbers";
        return correction;
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (input));
    const auto checked = AudioFileOpener::open (input);
    const auto writer = reader != nullptr && checked.reader != nullptr
                            ? std::make_unique<GainFileWriter> (*reader, *checked.reader)
                            : nullptr;
    const auto unwritable = writer != nullptr ? writer->whyNotWritable() : juce::String ("it can no longer be read");

    if (unwritable.isNotEmpty())
    {
        correction.notWritten = unwritable;
        correction.failed = reader == nullptr || checked.reader == nullptr;
        return correction;
    }

    const auto problem = writeAndMeasure (*writer, OfflineMeasurement::framesToRender (*checked.reader), outputFile, replaceExisting,
                                          measured, correction);
    if (problem.isNotEmpty())
    {
        correction.output.reset();
        correction.notWritten = problem;
        correction.failed = true;
    }

    return correction;
}

juce::String FileNormalizer::writeAndMeasure (const GainFileWriter& writer, juce::int64 frames, const juce::File& outputFile,
                                              bool replaceExisting, const MeasurementResult& measured, FileCorrection& correction) const
{
    if (! outputFile.getParentDirectory().createDirectory())
        return "cannot create the folder " + outputFile.getParentDirectory().getFullPathName();

    UnfinishedFile file (outputFile);
    if (! file.openedOk())
        return file.getError();

    for (int attempt = 1;; ++attempt)
    {
        if (! writer.write (file.createOutputStream(), correction.gain->linear(), frames))
            return "cannot be written completely";

        auto written = measureWritten (file.getReadablePath(), outputFile.getFullPathName());
        if (const auto difference = differenceFrom (measured, written); difference.isNotEmpty())
            return difference;

        const auto truePeak = written.snapshot.truePeakMaxDbtp;
        correction.output = std::move (written);

        if (! (truePeak > delivery.ceilingDbtp) || attempt == attemptsToMeetTheCeiling)
            break;

        correction.gain = correction.gain->lowered (delivery, truePeak);
    }

    if (! file.publish (replaceExisting))
        return file.getError();

    return {};
}

MeasurementResult FileNormalizer::measureWritten (const juce::File& readablePath, const juce::String& name) const
{
    auto result = measurement.measureFile (readablePath);
    result.name = name;
    return result;
}

juce::String FileNormalizer::differenceFrom (const MeasurementResult& measured, const MeasurementResult& written)
{
    if (written.outcome != MeasurementResult::Outcome::measured)
        return "the written copy does not read back";

    if (written.channels != measured.channels || written.sampleRate != measured.sampleRate
        || written.snapshot.measuredSeconds != measured.snapshot.measuredSeconds)
        return "the written copy does not read back with the original's format and length";

    return {};
}
