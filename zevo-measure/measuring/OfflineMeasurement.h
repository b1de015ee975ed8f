#pragma once

#include "AudioChecksum.h"
#include "FileLevels.h"
#include "MeasurementResult.h"
#include "reading/AudioFileOpener.h"
#include "reading/checked/CheckedAudioReader.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

class HistoryRing;
class SharedStatus;

/** Renders audio through a fresh ZEVOLoudnessProcessor the way a host renders
    offline, in blocks of a fixed size, and collects its final readings and
    its whole 100 ms history; or measures the same blocks with the same
    analysis on the thread that reads them, for the same readings. */
class OfflineMeasurement
{
public:
    /** Called with the seconds of audio rendered so far and the fraction of
        the whole, from 0 to 1, or a negative fraction when the length is not known. */
    using ProgressCallback = std::function<void (double seconds, double fraction)>;

    /** Where the audio is analysed: on the processor's analysis thread while
        the next block is read (a file measured alone keeps two cores busy), or
        on the thread that reads it (one core per file, for processes that
        measure several files at once). */
    enum class Analysis { onItsOwnThread, onTheReadingThread };

    /** channelOrder, when not empty, is the user's --layout: it names the order of
        every file's channels, whatever the file states. */
    explicit OfflineMeasurement (int blockSize, ProgressCallback onProgress = {}, const juce::String& channelOrder = {},
                                 Analysis analysis = Analysis::onItsOwnThread);

    /** Measures the audioStream-th audio stream of the file, from 1. */
    MeasurementResult measureFile (const juce::File& file, int audioStream = 1) const;

    /** Measures the audio stream read from the standard input, in any format FFmpeg reads. */
    MeasurementResult measureStandardInput (int audioStream) const;

    /** Measures channels that feed these speakers; a reader of one or two channels
        needs none named. */
    MeasurementResult measureReader (const juce::String& name, juce::AudioFormatReader& reader,
                                     const SpeakerLayout& speakers = {}) const;

    /** The frames the reader really holds, which a damaged header may overstate. */
    static juce::int64 framesToRender (const juce::AudioFormatReader&);

private:
    MeasurementResult measureOpened (const juce::String& name, const AudioFileOpener::Opened&, int audioStream) const;
    static MeasurementResult unreadable (const juce::String& name, const juce::String& problem);
    SpeakerLayout layoutOf (const CheckedAudioReader&) const;
    juce::String layoutProblem (const SpeakerLayout&, const CheckedAudioReader&) const;
    template <typename Render>
    MeasurementResult measureWith (const juce::String& name, juce::AudioFormatReader&, const SpeakerLayout&) const;
    template <typename Render>
    void render (Render&, juce::AudioFormatReader&, const SpeakerLayout&, std::vector<HistoryPoint>&, FileLevels&, AudioChecksum&) const;
    static void collectNewHistory (const HistoryRing&, std::vector<HistoryPoint>&);
    static MeasurementResult::Outcome outcomeOf (const SharedStatus&);

    int blockSize;
    ProgressCallback onProgress;
    juce::String channelOrder;
    Analysis analysis;
};
