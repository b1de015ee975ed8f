/*
 * Measures one file, the standard input or a ready reader, and gathers everything into a
 * MeasurementResult. An opened source first has its speaker layout settled and checked, and a
 * problem there ends the measurement before any audio is rendered. measureReader then picks one of
 * two renders with the same interface, and render feeds it block by block while the checksum, the
 * file levels and the history grow alongside. The final readings are taken once the render has
 * been finished.
 */
#include "OfflineMeasurement.h"

#include "reading/StandardInputStream.h"
#include "analysis/DirectAnalysis.h"
#include "analysis/MeasurableFormat.h"
#include "processor/ZEVOLoudnessProcessor.h"

#include <algorithm>
#include <array>
#include <memory>

namespace
{
    /** The plug-in's processor rendered offline, as a host renders it. */
    class ProcessorRender
    {
    public:
        // The layout, the rate and the non-realtime mode are set before prepareToPlay, so that the
        // processor prepares for the channels and the way of rendering it will get. Input and
        // output use the same channel set because processBlock works on one buffer for both.
        ProcessorRender (double sampleRate, const SpeakerLayout& speakers, int blockSize)
        {
            const auto set = speakers.getChannelSet();
            processor.setBusesLayout ({ { set }, { set } });
            processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
            processor.setNonRealtime (true);
            processor.prepareToPlay (sampleRate, blockSize);
        }

        void process (juce::AudioBuffer<float>& buffer) { processor.processBlock (buffer, midi); }
        void finish() { processor.releaseResources(); }
        const ZEVOLoudnessProcessor& getMeter() const noexcept { return processor; }

    private:
        ZEVOLoudnessProcessor processor { ZEVOLoudnessProcessor::Layouts::everyKnownSpeaker };
        juce::MidiBuffer midi;
    };

    /** The processor's analysis run on the thread that reads the audio. */
    class DirectRender
    {
    public:
        // The block size is taken but not used, so that measureWith can construct either render
        // with the same arguments.
        DirectRender (double sampleRate, const SpeakerLayout& speakers, int) { analysis.prepare (sampleRate, speakers); }

        void process (const juce::AudioBuffer<float>& buffer) { analysis.process (buffer); }
        void finish() { analysis.finish(); }
        const DirectAnalysis& getMeter() const noexcept { return analysis; }

    private:
        DirectAnalysis analysis;
    };
}

OfflineMeasurement::OfflineMeasurement (int blockSizeToUse, ProgressCallback onProgressToUse, const juce::String& channelOrderToUse,
                                        Analysis analysisToUse)
    : blockSize (blockSizeToUse),
      onProgress (std::move (onProgressToUse)),
      channelOrder (channelOrderToUse),
      analysis (analysisToUse)
{
}

MeasurementResult OfflineMeasurement::measureFile (const juce::File& file, int audioStream) const
{
    return measureOpened (file.getFullPathName(), AudioFileOpener::open (file, audioStream), audioStream);
}

MeasurementResult OfflineMeasurement::measureStandardInput (int audioStream) const
{
    // The stream is handed over to the opener, and "-" stands as the name in the result.
    return measureOpened ("-", AudioFileOpener::openUnseekable (std::make_unique<StandardInputStream>(), audioStream), audioStream);
}

MeasurementResult OfflineMeasurement::measureOpened (const juce::String& name, const AudioFileOpener::Opened& opened, int audioStream) const
{
    const auto& reader = opened.reader;

    if (reader == nullptr)
        return unreadable (name, opened.problem);

    // An empty layout has to be caught here: measureReader would replace it with the default for
    // the channel count and measure on.
    const auto speakers = layoutOf (*reader);
    const auto problem = layoutProblem (speakers, *reader);

    if (problem.isNotEmpty())
        return unreadable (name, problem);

    auto result = measureReader (name, *reader, speakers);
    result.audioStream = audioStream;
    result.codec = reader->getCodecName();
    result.container = reader->getContainerName();
    result.lossy = reader->isLossy();
    // Shortfall and damage are asked for after the measurement, since a decoder may come upon them
    // only while the audio is being read.
    result.warning = reader->getShortfall();
    result.damage = reader->getDamage();

    // A failed analysis keeps its own outcome and problem, even when the audio was damaged too.
    if (result.damage.isNotEmpty() && result.outcome == MeasurementResult::Outcome::measured)
        result.outcome = MeasurementResult::Outcome::damaged;

    return result;
}

SpeakerLayout OfflineMeasurement::layoutOf (const CheckedAudioReader& reader) const
{
    const auto channels = (int) reader.numChannels;

    // The user's order comes before what the file states, and the default for the channel count
    // comes last. An order that does not fit is not replaced by the file's own; layoutProblem
    // reports it.
    if (channelOrder.isNotEmpty())
        return SpeakerLayout::parse (channelOrder, channels);

    const auto& stated = reader.getStatedLayout();
    return stated.isEmpty() ? SpeakerLayout::fileDefault (channels) : stated;
}

juce::String OfflineMeasurement::layoutProblem (const SpeakerLayout& speakers, const CheckedAudioReader& reader) const
{
    const auto channels = (int) reader.numChannels;
    const auto statedMask = reader.getStatedChannelMask();
    const auto count = "has " + juce::String (channels) + " channels";

    if (channels > SpeakerLayout::maxChannels)
        return count + "; at most " + juce::String (SpeakerLayout::maxChannels) + " can be measured";

    // The first check that applies gives the message, so the more specific causes of an empty
    // layout come before the general one below. A file of 8 channels whose mask has 6 bits set is
    // told that its mask names 6 speakers.
    if (statedMask != 0 && speakers.isEmpty() && channelOrder.isEmpty())
        return count + " but its channel mask names " + juce::String (juce::countNumberOfBits ((juce::uint64) statedMask))
             + " speakers; --layout names their order";

    if (speakers.isEmpty() && channelOrder.isNotEmpty())
        return count + "; --layout " + channelOrder.quoted() + " names no order of " + juce::String (channels);

    if (speakers.isEmpty())
        return count + " and states no layout; --layout names their order";

    // A layout can name its speakers and still have no usable channel set, which the render needs.
    if (speakers.getChannelSet().isDisabled())
        return count + " (" + speakers.getName() + "), not all of them at known speaker positions; --layout names their order";

    // An empty text means that the layout can be measured.
    return {};
}

MeasurementResult OfflineMeasurement::measureReader (const juce::String& name, juce::AudioFormatReader& reader,
                                                     const SpeakerLayout& speakersOfFile) const
{
    // Callers that come here directly may leave the speakers out; measureOpened has already
    // settled them.
    const auto speakers = speakersOfFile.isEmpty() ? SpeakerLayout::fileDefault ((int) reader.numChannels) : speakersOfFile;

    return analysis == Analysis::onItsOwnThread ? measureWith<ProcessorRender> (name, reader, speakers)
                                                : measureWith<DirectRender> (name, reader, speakers);
}

template <typename Render>
MeasurementResult OfflineMeasurement::measureWith (const juce::String& name, juce::AudioFormatReader& reader,
                                                   const SpeakerLayout& speakers) const
{
    const int channels = (int) reader.numChannels;
    // A fresh render for each measurement keeps filters, gates and history of one file out of the
    // next. The meter is a reference into it, so it has to live until the last reading is copied.
    const auto rendering = std::make_unique<Render> (reader.sampleRate, speakers, blockSize);
    const auto& meter = rendering->getMeter();

    MeasurementResult result;
    FileLevels levels (channels);
    AudioChecksum checksum (channels);
    render (*rendering, reader, speakers, result.history, levels, checksum);
    // Finishing can bring out history points for audio that was still being analysed, so the
    // history is collected once more. The readings below are taken after this for the same reason.
    rendering->finish();
    collectNewHistory (meter.getHistory(), result.history);

    result.name = name;
    result.outcome = outcomeOf (meter.getStatus());
    // The status tells only that the analysis failed, so the format is tested again here to tell
    // an unsupported sample rate from a failure on the way.
    if (result.outcome == MeasurementResult::Outcome::analysisFailed)
        result.problem = MeasurableFormat::isMeasurable (reader.sampleRate, speakers)
                             ? juce::String ("the analysis stopped")
                             : "sample rate " + juce::String (reader.sampleRate) + " Hz is outside "
                                   + juce::String ((int) MeasurableFormat::minSampleRate) + " to "
                                   + juce::String ((int) MeasurableFormat::maxSampleRate) + " Hz";

    result.sampleRate = reader.sampleRate;
    result.channels = channels;
    // Taken from the channel set and not from the file's order, because the levels and the meter
    // were fed channels in the order of the set.
    result.speakers = SpeakerLayout::of (speakers.getChannelSet());
    result.snapshot = meter.getSnapshot();
    result.samplePeakDbfs = levels.samplePeakDbfs();
    result.rmsDbfs = levels.rmsDbfs();
    result.rangeBounds = meter.getRangeBounds();
    result.droppedFrames = meter.getStatus().getDroppedFrames();
    result.invalidSamples = meter.getStatus().getInvalidSamples();
    result.analysisFailed = meter.getStatus().hasAnalysisFailed();
    result.historyCount = meter.getHistory().getCount();
    result.audioChecksum = checksum.value();
    return result;
}

template <typename Render>
void OfflineMeasurement::render (Render& rendering, juce::AudioFormatReader& reader, const SpeakerLayout& speakers,
                                 std::vector<HistoryPoint>& history, FileLevels& levels, AudioChecksum& checksum) const
{
    juce::AudioBuffer<float> buffer ((int) reader.numChannels, blockSize);

    // The processor takes the channels in the order of its channel set; the
    // file's channels are handed to it in that order without copying them.
    std::array<float*, SpeakerLayout::maxChannels> inSetOrder {};
    // The pointers are gathered anew for each block, after the buffer has its final size, since
    // setSize may move the channels. The returned buffer refers to the samples of the first one
    // and owns none, so it must not outlive it.
    const auto orderChannels = [&]
    {
        // If file channel 2 has index 5 in the channel set, its pointer goes to slot 5. When the
        // layout does not have one speaker per channel, the file's order is kept.
        for (int c = 0; c < buffer.getNumChannels() && c < SpeakerLayout::maxChannels; ++c)
            inSetOrder[(size_t) (speakers.size() == buffer.getNumChannels() ? speakers.indexInChannelSet (c) : c)] = buffer.getWritePointer (c);

        return juce::AudioBuffer<float> (inSetOrder.data(), buffer.getNumChannels(), buffer.getNumSamples());
    };

    // The length is asked for on each pass because a read can change it, and the step is the size
    // of the block as trimmed below. With blocks of 1024, 2500 frames are rendered as 1024, 1024
    // and 452.
    for (juce::int64 position = 0; position < framesToRender (reader); position += buffer.getNumSamples())
    {
        const int frames = (int) std::min ((juce::int64) blockSize, framesToRender (reader) - position);
        // The old samples need not be kept, as the read overwrites them. The last argument lets a
        // smaller block reuse the memory already allocated.
        buffer.setSize (buffer.getNumChannels(), frames, false, false, true);
        reader.read (&buffer, 0, frames, position, true, true);

        // A decoder that finds the audio ending early says so by shortening the reader.
        const auto framesRead = (int) std::min ((juce::int64) frames, framesToRender (reader) - position);
        if (framesRead <= 0)
            break;

        // This time the contents are kept: the block is cut to the frames that exist, so that no
        // padding reaches the checksum, the levels or the meter.
        buffer.setSize (buffer.getNumChannels(), framesRead, true, false, true);
        // The checksum takes the buffer in the file's channel order, the levels take it in the
        // order of the set. Both come before the render, which gets the same memory and is free to
        // write to it.
        checksum.add (buffer, framesRead);
        auto ordered = orderChannels();
        levels.add (ordered);
        rendering.process (ordered);
        collectNewHistory (rendering.getMeter().getHistory(), history);

        if (onProgress)
        {
            const auto rendered = position + framesRead;
            // A length at or above unstatedLength is a placeholder and would give a meaningless
            // fraction, so -1 is passed instead.
            const bool lengthKnown = reader.lengthInSamples < CheckedAudioReader::unstatedLength;
            onProgress ((double) rendered / reader.sampleRate, lengthKnown ? (double) rendered / (double) framesToRender (reader) : -1.0);
        }
    }
}

juce::int64 OfflineMeasurement::framesToRender (const juce::AudioFormatReader& reader)
{
    // The file readers never claim more audio than the file holds, and lower
    // the length when a decoder finds the end early.
    return std::max ((juce::int64) 0, reader.lengthInSamples);
}

void OfflineMeasurement::collectNewHistory (const HistoryRing& rings, std::vector<HistoryPoint>& history)
{
    // The analysis runs at most the processor's offline queue behind the
    // callbacks; that and one block of the tool are far less than the rings
    // keep, so every point is still there when it is read after a callback or
    // after the processor is released.
    const std::uint64_t count = rings.getCount();

    // The size of the history is also the index of the next point to read, so repeated calls add
    // each point once and in order. This holds only while nothing else adds to or removes from the
    // vector.
    for (auto k = (std::uint64_t) history.size(); k < count; ++k)
    {
        const auto point = rings.read (k);
        // A point is stamped with the end of its 100 ms step: k = 0 gives 0.1 s and k = 9 gives
        // 1.0 s.
        history.push_back ({ (double) (k + 1) / 10.0, point.momentaryLufs, point.shortTermLufs, point.truePeakDbtp });
    }
}

MeasurementResult::Outcome OfflineMeasurement::outcomeOf (const SharedStatus& status)
{
    // Damage is not known here; measureOpened adds that outcome from the reader afterwards.
    return status.hasAnalysisFailed() ? MeasurementResult::Outcome::analysisFailed
                                                     : MeasurementResult::Outcome::measured;
}

MeasurementResult OfflineMeasurement::unreadable (const juce::String& name, const juce::String& problem)
{
    // The other fields keep their defaults, so the readings of such a result carry no measurement.
    MeasurementResult result;
    result.name = name;
    result.outcome = MeasurementResult::Outcome::unreadable;
    result.problem = problem;
    return result;
}
