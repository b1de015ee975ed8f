/*
 * Measures one audio file faster than real time by driving the plug-in's own processor.
 * measureFile turns away what cannot be opened or has an unsupported channel count; measureReader
 * then prepares a fresh processor, lets render feed it block by block, and copies its readings
 * into a MeasurementResult. Because render empties the processor's history rings after each block,
 * the result can hold a history longer than the rings. Failures come back as an outcome with a
 * problem text.
 */
#include "OfflineMeasurement.h"

#include "processor/ZEVOLoudnessProcessor.h"

#include <algorithm>

OfflineMeasurement::OfflineMeasurement (int blockSizeToUse, ProgressCallback onProgressToUse)
    : blockSize (blockSizeToUse),
      onProgress (std::move (onProgressToUse))
{
}

MeasurementResult OfflineMeasurement::measureFile (const juce::File& file) const
{
    // The full path becomes the result's name, in the failure results as well as the measured one.
    const auto name = file.getFullPathName();

    // Tested before a reader is asked for, because a missing file would otherwise give a null
    // reader and be reported as an unsupported format.
    if (! file.existsAsFile())
        return unreadable (name, "no such file");

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr)
        return unreadable (name, "not a readable WAV, AIFF, FLAC or Ogg file");

    if (reader->numChannels < 1 || reader->numChannels > 2)
        return unreadable (name, "has " + juce::String (reader->numChannels)
                                     + " channels; only mono and stereo can be measured");

    return measureReader (name, *reader);
}

MeasurementResult OfflineMeasurement::measureReader (const juce::String& name, juce::AudioFormatReader& reader) const
{
    const int channels = (int) reader.numChannels;
    ZEVOLoudnessProcessor processor;
    processor.setPlayConfigDetails (channels, channels, reader.sampleRate, blockSize);
    // Offline mode has to be on before the first block: collectNewHistory relies on each callback
    // returning with its audio already analysed.
    processor.setNonRealtime (true);
    processor.prepareToPlay (reader.sampleRate, blockSize);

    MeasurementResult result;
    render (processor, reader, result.history);
    processor.releaseResources();

    result.name = name;
    result.outcome = outcomeOf (processor);
    // Only a failed analysis gets a problem text here. Files that came through measureFile have
    // one or two channels, so for them an invalid format is put down to the sample rate.
    if (result.outcome == MeasurementResult::Outcome::analysisFailed)
        result.problem = ZEVOLoudnessProcessor::isValidFormat (reader.sampleRate, channels)
                             ? juce::String ("the analysis stopped")
                             : "sample rate " + juce::String (reader.sampleRate) + " Hz is outside 8000 to 384000 Hz";

    // The readings are copied even after a failed analysis, so a caller has to look at the outcome
    // before relying on them.
    result.sampleRate = reader.sampleRate;
    result.channels = channels;
    result.snapshot = processor.getSnapshot();
    result.rangeBounds = processor.getRangeBounds();
    result.droppedFrames = processor.droppedFrames;
    result.invalidSamples = processor.invalidSamples;
    result.analysisFailed = processor.analysisFailed;
    result.historyCount = processor.historyCount;
    return result;
}

void OfflineMeasurement::render (ZEVOLoudnessProcessor& processor, juce::AudioFormatReader& reader,
                                 std::vector<HistoryPoint>& history) const
{
    const auto length = framesToRender (reader);
    juce::AudioBuffer<float> buffer ((int) reader.numChannels, blockSize);
    juce::MidiBuffer midi;

    // An empty reader skips the loop, so the division by length below is never reached with zero.
    // The block size must be positive, or position would not advance.
    for (juce::int64 position = 0; position < length; position += buffer.getNumSamples())
    {
        // The last block shrinks to what is left. With a block size of 512 and 1200 frames the
        // blocks are 512, 512 and 176, and the reported fractions are about 0.43, 0.85 and 1.0.
        const int frames = (int) std::min ((juce::int64) blockSize, length - position);
        // processBlock measures the whole buffer, so the buffer itself must shrink, or samples
        // beyond the end of the file would count. The last argument keeps the memory already
        // allocated.
        buffer.setSize (buffer.getNumChannels(), frames, false, false, true);
        reader.read (&buffer, 0, frames, position, true, true);
        processor.processBlock (buffer, midi);
        collectNewHistory (processor, history);

        if (onProgress)
            onProgress ((double) (position + frames) / (double) length);
    }
}

juce::int64 OfflineMeasurement::framesToRender (const juce::AudioFormatReader& reader)
{
    auto frames = std::max ((juce::int64) 0, reader.lengthInSamples);

    // A WAV or AIFF header may announce more audio than the file holds; the
    // reader would then make up silence, for hours if the header says so.
    const bool uncompressed = reader.getFormatName() == "WAV file" || reader.getFormatName() == "AIFF file";
    // A 16-bit stereo file has 2 * 16 / 8 = 4 bytes per frame. If it is 4044 bytes long, it is cut
    // at 1011 frames, whatever its header claims. The file's header bytes are counted too, so the
    // limit lies slightly above the real length and does not shorten a correct file.
    const auto bytesPerFrame = (juce::int64) reader.numChannels * reader.bitsPerSample / 8;

    if (uncompressed && reader.input != nullptr && bytesPerFrame > 0)
        frames = std::min (frames, reader.input->getTotalLength() / bytesPerFrame);

    return frames;
}

void OfflineMeasurement::collectNewHistory (const ZEVOLoudnessProcessor& processor, std::vector<HistoryPoint>& history)
{
    // Each offline callback returns with its audio analysed, and no block holds
    // more points than the rings keep, so every point is still there to be read.
    const std::uint64_t count = processor.historyCount;

    // The size of the history doubles as the read position: point k lands at history[k], so
    // nothing is read twice. Point 0 is stamped 0.1 s, the end of its 100 ms step.
    for (auto k = (std::uint64_t) history.size(); k < count; ++k)
    {
        const auto index = (size_t) (k % ZEVOLoudnessProcessor::historyLength);
        history.push_back ({ (double) (k + 1) / 10.0,
                             processor.momentaryHistory[index].load(),
                             processor.shortTermHistory[index].load() });
    }
}

MeasurementResult::Outcome OfflineMeasurement::outcomeOf (const ZEVOLoudnessProcessor& processor)
{
    return processor.analysisFailed ? MeasurementResult::Outcome::analysisFailed
                                    : MeasurementResult::Outcome::measured;
}

MeasurementResult OfflineMeasurement::unreadable (const juce::String& name, const juce::String& problem)
{
    // The readings stay as MeasurementResult initialises them; only the name, outcome and problem
    // mean anything here.
    MeasurementResult result;
    result.name = name;
    result.outcome = MeasurementResult::Outcome::unreadable;
    result.problem = problem;
    return result;
}
