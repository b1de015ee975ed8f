/*
 * Makes a gain-corrected copy of one measured file and checks it by measuring it again. correct()
 * settles the gain, the format and the copy's name, and at the first obstacle returns a
 * FileCorrection that gives the reason. writeAndMeasure() then writes into an UnfinishedFile,
 * measures it through its readable path and publishes it only after the format and length have
 * matched the original's. While the true peak passes the ceiling, a gain that is not fixed is
 * lowered and the same unfinished file is written again.
 */
#include "FileNormalizer.h"

#include "UnfinishedFile.h"
#include "reading/AudioFileOpener.h"

#include <cmath>

namespace
{
    // Rounding and dither can lift the true peak of a copy made right at the
    // ceiling by a trace; each further attempt lowers the gain by what it passed.
    constexpr int attemptsToMeetTheCeiling = 3;
}

// The delivery and the measurement are held by reference and must outlive this object; the fixed
// gain and the format name are its own copies.
FileNormalizer::FileNormalizer (const DeliveryTarget& deliveryToMeet, const OfflineMeasurement& measurementToUse,
                                const juce::String& losslessFormatToWrite, std::optional<LoudnessGain> fixedGainToUse)
    : delivery (deliveryToMeet),
      measurement (measurementToUse),
      fixedGain (fixedGainToUse),
      losslessFormat (losslessFormatToWrite)
{
}

// The container name alone does not decide: a WAV container can hold a lossy codec, and such a
// file is not written again.
bool FileNormalizer::writesOwnFormat (const CheckedAudioReader& reader)
{
    return ! reader.isLossy() && juce::StringArray { "wav", "aiff", "flac" }.contains (reader.getContainerName());
}

std::optional<GainFileWriter::Format> FileNormalizer::copyFormatFor (CheckedAudioReader& reader) const
{
    if (writesOwnFormat (reader))
        return GainFileWriter::Format::of (reader);

    return losslessFormat.isEmpty() ? std::nullopt : std::optional (GainFileWriter::Format::lossless (losslessFormat));
}

juce::String FileNormalizer::whyNoCopy (const CheckedAudioReader& reader)
{
    const auto what = reader.isLossy() ? reader.getCodecName() + " is lossy and is not encoded again"
                                       : reader.getCodecName() + " in " + reader.getContainerName() + " is not written again";
    return what + "; --normalize-as flac or wav writes a lossless copy";
}

FileCorrection FileNormalizer::correct (const juce::File& input, const MeasurementResult& measured,
                                        const juce::File& outputFile, bool replaceExisting) const
{
    FileCorrection correction;
    // A fixed gain applies even to a file without an integrated loudness of its own, so the return
    // below concerns only gains worked out per file.
    correction.gain = fixedGain ? fixedGain : LoudnessGain::toReach (delivery, measured.snapshot);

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

    const auto checked = AudioFileOpener::open (input, measured.audioStream);

    if (checked.reader == nullptr)
    {
        // Files turned down for their loudness, samples or format leave failed untouched; one that
        // could be measured but no longer opens sets it.
        correction.failed = true;
        correction.notWritten = "it can no longer be read";
        return correction;
    }

    const bool ownFormat = writesOwnFormat (*checked.reader);
    const auto format = copyFormatFor (*checked.reader);

    if (! format)
    {
        correction.notWritten = whyNoCopy (*checked.reader);
        return correction;
    }

    const GainFileWriter writer (*format, *checked.reader);

    if (const auto unwritable = writer.whyNotWritable(); unwritable.isNotEmpty())
    {
        correction.notWritten = unwritable;
        return correction;
    }

    // A copy in the file's own format keeps the name given. Otherwise the extension follows the
    // content: song.mp3 copied as "flac" becomes song.flac.
    const auto copyFile = ownFormat ? outputFile : outputFile.withFileExtension (losslessFormat);
    // The snapshot gives the length in seconds, so the frame count comes from a product that may
    // fall just short of a whole number; rounding turns 479999.9999 into 480000 where truncating
    // would lose a frame.
    const auto measuredFrames = (juce::int64) std::llround (measured.snapshot.measuredSeconds * measured.sampleRate);
    const auto problem = writeAndMeasure (writer, measuredFrames, copyFile, replaceExisting, measured, correction);
    if (problem.isNotEmpty())
    {
        // An attempt may have stored its readings before a later attempt or publish() failed. They
        // are dropped, as they would describe a copy that never got its name.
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
        // Each attempt gets a stream that starts on an emptied file. write() owns it and has
        // destroyed the writer by the time it returns, so the header is finished before the
        // measurement reads it.
        if (! writer.write (file.createOutputStream(), correction.gain->linear(), frames))
            return "cannot be written completely";

        auto written = measureWritten (file.getReadablePath(), outputFile.getFullPathName());
        if (const auto difference = differenceFrom (measured, written); difference.isNotEmpty())
            return difference;

        // Copied before the readings are moved away. The negated comparison below also ends the
        // loop for a peak that is not a number, which no lower gain would settle.
        const auto truePeak = written.snapshot.truePeakMaxDbtp;
        correction.output = std::move (written);

        // A fixed gain is the same for every copy of an album: it is never lowered for one of them.
        if (! (truePeak > delivery.ceilingDbtp) || attempt == attemptsToMeetTheCeiling || fixedGain)
            break;

        // Reached at most twice, as the third attempt ends the loop whatever its peak; the
        // readings kept are those of the last copy written.
        correction.gain = correction.gain->lowered (delivery, truePeak);
    }

    if (! file.publish (replaceExisting))
        return file.getError();

    return {};
}

// The copy is read under a descriptor path or a hidden name, so the readings are given the name it
// is to have.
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

    // The lengths are compared exactly, with no tolerance, so a copy that ended early is turned
    // down here.
    if (written.channels != measured.channels || written.sampleRate != measured.sampleRate
        || written.snapshot.measuredSeconds != measured.snapshot.measuredSeconds)
        return "the written copy does not read back with the original's format and length";

    return {};
}
