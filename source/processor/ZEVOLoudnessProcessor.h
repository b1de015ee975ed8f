#pragma once

#include "analysis/AnalysisWorker.h"
#include "handoff/AudioCallback.h"
#include "handoff/HandOff.h"
#include "meter/HistoryRing.h"
#include "meter/MeterSource.h"
#include "meter/SharedReadings.h"
#include "meter/SharedSettings.h"
#include "meter/SharedStatus.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The plug-in: passes audio through untouched and meters it. The audio
    callback hands the audio over to the analysis worker, which publishes the
    readings and the history that the window shows; the settings are stored
    with the host's project. */
class ZEVOLoudnessProcessor : public juce::AudioProcessor,
                              public MeterSource
{
public:
    /** The input layouts the processor takes: those it offers to hosts, or any
        layout of speakers with known positions, as a file may bring. */
    enum class Layouts { offeredToHosts, everyKnownSpeaker };

    explicit ZEVOLoudnessProcessor (Layouts = Layouts::offeredToHosts);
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

    MeterFrame takeFrame() const override;
    SharedSettings& getSettings() noexcept override { return settings; }
    void togglePause() override;
    void requestReset() override;

    /** The readings last published, and the ends of their loudness range. */
    MeterSnapshot getSnapshot() const { return readings.get(); }
    LoudnessRangeBounds getRangeBounds() const { return readings.getRangeBounds(); }

    const SharedSettings& getSettings() const noexcept { return settings; }
    SharedStatus& getStatus() noexcept { return status; }
    const SharedStatus& getStatus() const noexcept { return status; }
    HistoryRing& getHistory() noexcept { return history; }
    const HistoryRing& getHistory() const noexcept { return history; }
    SharedReadings& getReadings() noexcept { return readings; }
    HandOff& getHandOff() noexcept { return handOff; }
    AudioCallback& getAudioCallback() noexcept { return audioCallback; }
    AnalysisWorker& getWorker() noexcept { return worker; }

private:
    const Layouts layouts;
    SharedSettings settings;
    SharedStatus status;
    HistoryRing history;
    SharedReadings readings;
    HandOff handOff;
    AudioCallback audioCallback { handOff, settings, status };

    // Declared last, so that its thread stops before anything it uses goes.
    AnalysisWorker worker { handOff, status, history, readings };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZEVOLoudnessProcessor)
};
