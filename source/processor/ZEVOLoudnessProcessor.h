#pragma once

#include "AudioBlockRing.h"
#include "analysis/IntervalLevels.h"
#include "analysis/MeterSnapshot.h"
#include "analysis/LoudnessAnalyzer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

/** The plug-in: passes audio through untouched, hands it to its own analysis
    thread and publishes the readings that the editor shows.

    Everything that crosses threads is a public member: single atomics, except
    the snapshot, which is copied only while snapshotLock is held. */
class ZEVOLoudnessProcessor : public juce::AudioProcessor,
                              public juce::Thread
{
public:
    static constexpr int historyLength = 600;
    static constexpr double stallTimeoutMs = 5000.0;

    /** Offline, the callback queues at most this many blocks ahead of the
        analysis, then waits until no more than offlineResumeLevel are left:
        the thread hand-off costs one sleep per half queue, not one per
        callback, and the readings stay at most this far behind the render. */
    static constexpr int offlineQueueLimit = 64;
    static constexpr int offlineResumeLevel = offlineQueueLimit / 2;
    static constexpr double minSampleRate = 8000.0;
    static constexpr double maxSampleRate = 384000.0;

    ZEVOLoudnessProcessor();
    ~ZEVOLoudnessProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int) override;
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void run() override;

    MeterSnapshot getSnapshot() const;
    void setSnapshot (const MeterSnapshot& newSnapshot);

    /** The ends of the loudness range of the published snapshot, copied under
        the same lock. For tools that report the range as a band. */
    LoudnessRangeBounds getRangeBounds() const;

    /** True when a sample rate and channel count can be measured: 1, 2, 5, 6, 7
        or 8 channels, the counts of the layouts the plug-in accepts. */
    static bool isValidFormat (double rate, int channels);

    // Status and settings, read and written by the editor.
    std::atomic<bool> paused { false };
    std::atomic<float> target { -14.0f };
    std::atomic<float> peakLimit { -1.0f };
    std::atomic<int> graphWindow { 60 };
    std::atomic<int> editorWidth { 1040 };

    // How the meter follows the host's transport: a new measurement at every
    // play start, and nothing measured while the host is stopped.
    std::atomic<bool> resetOnPlayStart { true };
    std::atomic<bool> measureOnlyWhilePlaying { false };

    std::atomic<std::uint64_t> droppedFrames { 0 };
    std::atomic<std::uint64_t> invalidSamples { 0 };
    std::atomic<bool> analysisFailed { false };

    /** Set by the audio callback while the host is stopped and stopped audio
        is not measured. */
    std::atomic<bool> waitingForPlayback { false };

    // The last 60 s of momentary and short-term loudness and of the true peak
    // of each step, one point per 100 ms.
    std::array<std::atomic<float>, historyLength> momentaryHistory;
    std::array<std::atomic<float>, historyLength> shortTermHistory;
    std::array<std::atomic<float>, historyLength> truePeakHistory;
    std::atomic<std::uint64_t> historyCount { 0 };
    std::atomic<std::uint64_t> historyGeneration { 0 };

    AudioBlockRing ring;

    // Written only by prepareToPlay while the analysis thread is stopped.
    double sampleRate = 48000.0;
    int numChannels = 2;

    std::atomic<std::uint64_t> resetToken { 0 };
    std::atomic<std::uint64_t> framesAnalysed { 0 };
    std::atomic<bool> analysisActive { false };
    std::atomic<bool> offlineWaiting { false };
    std::atomic<std::uint64_t> flushRequests { 0 };
    std::atomic<std::uint64_t> flushesDone { 0 };
    std::atomic<std::uint64_t> analysisProgress { 0 };

    juce::WaitableEvent analysisWakeEvent { false };
    juce::WaitableEvent analysisProgressEvent { false };

    mutable std::mutex snapshotLock;

private:
    MeterSnapshot snapshot;
    LoudnessRangeBounds rangeBounds;

    /** The transport as the audio callback last saw it; the callback's own. */
    struct Transport
    {
        std::uint64_t playStarts = 0;
        bool rolling = false;
        bool hasRolled = false;
    };

    /** What the callback stamps on each of its blocks besides the reset token. */
    struct TransportMark
    {
        std::uint64_t playStarts;
        bool held;
    };

    Transport transport;

    struct OfflineWait
    {
        std::uint64_t lastProgress;
        double stallStart;
    };

    /** What one run of the analysis thread keeps between blocks. */
    struct AnalysisPass
    {
        LoudnessAnalyzer analyzer;
        std::uint64_t currentToken = 0;
        std::uint64_t playStarts = 0;
        std::uint64_t stepIndex = 1;
        std::uint64_t stepTarget = 0;
        bool dirty = false;
        IntervalLevels heldLevels;
        float work[AudioBlock::maxFrames * MeterSnapshot::maxChannels] {};
    };

    void stopAnalysis();
    void publishReading (const MeterSnapshot&, const LoudnessRangeBounds&);
    void silenceHistory();
    void clearHistory();
    void appendHistoryPoint (const MeterSnapshot& stepRecord);
    void announceProgress();
    void wakeOfflineCallback();
    TransportMark followTransport();
    std::optional<bool> readHostRolling() const;
    bool queueBlocks (const juce::AudioBuffer<float>&, std::uint64_t token, TransportMark, bool offline);
    void copyFrames (const juce::AudioBuffer<float>&, int start, int numFrames, float* interleaved) const;
    void interleaveSurround (const juce::AudioBuffer<float>&, int start, int numFrames, float* interleaved) const;
    bool waitForRoom();
    bool offlineWaitStep (OfflineWait&);

    std::uint64_t stepEndFrame (std::uint64_t stepIndex) const;
    void startMeasurement (AnalysisPass&);
    void restartMeasurement (AnalysisPass&);
    bool analyseNextBlock (AnalysisPass&);
    void measureBlock (AnalysisPass&, const AudioBlock&);
    void showHeldBlock (AnalysisPass&, const AudioBlock&);
    void publishProvisionalReading (AnalysisPass&);
    int copyReplacingNonFinite (const AudioBlock&, float* work) const;
    void completeStep (AnalysisPass&);
    void answerFlushOrPause (AnalysisPass&);
    void publishFinalReading (AnalysisPass&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZEVOLoudnessProcessor)
};
