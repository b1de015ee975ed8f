#include "processor/ZEVOLoudnessProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
void expectClearedReadings (const ZEVOLoudnessProcessor& processor)
{
    const auto snapshot = processor.getSnapshot();
    EXPECT_FALSE (snapshot.valid);
    EXPECT_EQ (snapshot.loudnessRangeLu, 0.0f);
    EXPECT_EQ (snapshot.measuredSeconds, 0.0);
    for (const float level : { snapshot.momentaryLufs, snapshot.shortTermLufs, snapshot.integratedLufs,
                               snapshot.truePeakMaxDbtp, snapshot.maxMomentaryLufs, snapshot.maxShortTermLufs,
                               snapshot.samplePeakDbfs[0], snapshot.samplePeakDbfs[1], snapshot.rmsDbfs[0], snapshot.rmsDbfs[1],
                               snapshot.intervalTruePeakDbtp })
        EXPECT_EQ (level, -std::numeric_limits<float>::infinity());

    EXPECT_EQ (processor.historyCount.load(), 0u);
    for (int i = 0; i < ZEVOLoudnessProcessor::historyLength; ++i)
    {
        EXPECT_EQ (processor.momentaryHistory[(size_t) i].load(), -std::numeric_limits<float>::infinity());
        EXPECT_EQ (processor.shortTermHistory[(size_t) i].load(), -std::numeric_limits<float>::infinity());
        EXPECT_EQ (processor.truePeakHistory[(size_t) i].load(), -std::numeric_limits<float>::infinity());
    }
}

juce::AudioBuffer<float> rampBuffer (int channels, int frames)
{
    juce::AudioBuffer<float> buffer (channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int f = 0; f < frames; ++f)
            buffer.setSample (c, f, (float) (f + 1) / (float) frames * (c == 0 ? 1.0f : -1.0f));
    return buffer;
}
} // namespace

TEST (ProcessorLifecycle, ConstructionLeavesClearedStateAndDefaults)
{
    ZEVOLoudnessProcessor processor;
    EXPECT_FALSE (processor.isThreadRunning());
    EXPECT_FALSE (processor.analysisActive.load());
    EXPECT_FALSE (processor.analysisFailed.load());
    EXPECT_FALSE (processor.paused.load());
    EXPECT_EQ (processor.target.load(), -14.0f);
    EXPECT_EQ (processor.peakLimit.load(), -1.0f);
    EXPECT_EQ (processor.graphWindow.load(), 60);
    EXPECT_EQ (processor.editorWidth.load(), 1040);
    EXPECT_EQ (processor.historyGeneration.load(), 0u);
    EXPECT_EQ (processor.getThreadName(), "ZEVO loudness analysis");
    EXPECT_EQ (processor.ring.getNumQueued(), 0);
    expectClearedReadings (processor);
}

TEST (ProcessorLifecycle, SampleRateDecidesWhetherAnalysisRuns)
{
    const struct
    {
        double rate;
        bool runs;
    } cases[] {
        { 192000.0, true },
        { 8000.0, true },
        { 384000.0, true },
        { 44100.0, true },
        { 4000.0, false },
        { 7999.0, false },
        { 384001.0, false },
        { 768000.0, false },
        { std::numeric_limits<double>::quiet_NaN(), false },
        { std::numeric_limits<double>::infinity(), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        ZEVOLoudnessProcessor processor;
        processor.prepareToPlay (c.rate, 512);
        EXPECT_EQ (processor.isThreadRunning(), c.runs);
        EXPECT_EQ (processor.analysisActive.load(), c.runs);
        EXPECT_EQ (processor.analysisFailed.load(), ! c.runs);

        const auto original = rampBuffer (2, 512);
        auto buffer = original;
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        for (int c2 = 0; c2 < 2; ++c2)
            for (int f = 0; f < 512; ++f)
                ASSERT_EQ (buffer.getSample (c2, f), original.getSample (c2, f));
        processor.releaseResources();
        EXPECT_FALSE (processor.isThreadRunning());
    }
}

TEST (ProcessorLifecycle, FormatNeedsTheChannelsOfAMeasuredLayout)
{
    for (const int channels : { 0, 3, 4, 9, 10 })
        EXPECT_FALSE (ZEVOLoudnessProcessor::isValidFormat (48000.0, channels)) << channels;
    for (const int channels : { 1, 2, 5, 6, 7, 8 })
        EXPECT_TRUE (ZEVOLoudnessProcessor::isValidFormat (48000.0, channels)) << channels;
}

TEST (ProcessorLifecycle, ReleaseIsHarmlessTwiceOrBeforePrepare)
{
    ZEVOLoudnessProcessor processor;
    processor.releaseResources();
    EXPECT_FALSE (processor.isThreadRunning());

    processor.prepareToPlay (48000.0, 512);
    ASSERT_TRUE (processor.isThreadRunning());
    processor.releaseResources();
    processor.releaseResources();
    EXPECT_FALSE (processor.isThreadRunning());
    EXPECT_FALSE (processor.analysisActive.load());
}

TEST (ProcessorLifecycle, EveryPrepareClearsAgainAndBumpsTheGeneration)
{
    ZEVOLoudnessProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    EXPECT_EQ (processor.historyGeneration.load(), 1u);
    processor.releaseResources(); // what follows stands for a measurement left behind by the last run

    processor.droppedFrames = 7;
    processor.invalidSamples = 3;
    processor.resetToken = 5;
    processor.paused = true;
    processor.target = -23.0f;
    MeterSnapshot measured;
    measured.valid = true;
    measured.measuredSeconds = 12.0;
    processor.setSnapshot (measured);

    processor.prepareToPlay (44100.0, 256);
    EXPECT_EQ (processor.historyGeneration.load(), 2u);
    EXPECT_EQ (processor.droppedFrames.load(), 0u);
    EXPECT_EQ (processor.invalidSamples.load(), 0u);
    EXPECT_EQ (processor.resetToken.load(), 0u);
    EXPECT_TRUE (processor.paused.load()) << "pause and settings survive a preparation";
    EXPECT_EQ (processor.target.load(), -23.0f);
    EXPECT_EQ (processor.sampleRate, 44100.0);
    expectClearedReadings (processor);
    processor.releaseResources();
}

TEST (ProcessorLifecycle, IgnoresBuffersWithTooFewChannelsOrNoSamples)
{
    ZEVOLoudnessProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    processor.releaseResources();
    processor.analysisActive = true; // a callback with no reader: whatever it writes stays queued

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> mono (1, 256);
    juce::AudioBuffer<float> empty (2, 0);
    processor.processBlock (mono, midi);
    processor.processBlock (empty, midi);
    EXPECT_EQ (processor.ring.getNumQueued(), 0);
    EXPECT_EQ (processor.droppedFrames.load(), 0u);

    juce::AudioBuffer<float> stereo (2, 256);
    stereo.clear();
    processor.processBlock (stereo, midi);
    EXPECT_EQ (processor.ring.getNumQueued(), 1) << "a proper buffer is queued";
    processor.analysisActive = false;
}

TEST (ProcessorLifecycle, LayoutsAndHostAnswers)
{
    ZEVOLoudnessProcessor processor;
    using Set = juce::AudioChannelSet;
    const struct
    {
        Set input, output;
        bool accepted;
    } cases[] {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::disabled(), Set::disabled(), false },
        { Set::create5point0(), Set::create5point0(), true },
        { Set::create5point1(), Set::create5point1(), true },
        { Set::create7point0(), Set::create7point0(), true },
        { Set::create7point1(), Set::create7point1(), true },
        { Set::create5point1(), Set::create5point0(), false },
        { Set::create7point1(), Set::create5point1(), false },
        { Set::stereo(), Set::create5point1(), false },
        { Set::create5point1(), Set::stereo(), false },
        { Set::createLCR(), Set::createLCR(), false },
        { Set::quadraphonic(), Set::quadraphonic(), false },
        { Set::create6point1(), Set::create6point1(), false },
        { Set::create7point1SDDS(), Set::create7point1SDDS(), false },
        { Set::create7point1point2(), Set::create7point1point2(), false },
        { Set::discreteChannels (6), Set::discreteChannels (6), false },
        { Set::ambisonic (1), Set::ambisonic (1), false },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.accepted)
            << c.input.getDescription() << " -> " << c.output.getDescription();
    }

    juce::AudioProcessor::BusesLayout noInput;
    noInput.outputBuses.add (Set::stereo());
    EXPECT_FALSE (processor.isBusesLayoutSupported (noInput));

    EXPECT_EQ (processor.getName(), "ZEVO Loudness Meter");
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    for (const int index : { -1, 0, 1, 99 })
        EXPECT_EQ (processor.getProgramName (index), "Default");
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "Renamed");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
}
