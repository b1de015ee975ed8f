/*
 * Follows a processor from construction through preparing, playing and releasing, and checks what
 * each step starts, clears or leaves alone. The state is observed through the processor's own
 * parts: the worker thread, the hand-off with its queue, the status, the settings, the readings
 * and the history. Some tests release the processor first, so that no worker is running while they
 * plant values or count what is queued. The last test covers the bus layouts and the fixed answers
 * about programs.
 */
#include "processor/ZEVOLoudnessProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Levels are cleared to minus infinity, since 0 would be a real and very loud level, while
// durations and ranges are cleared to 0.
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

    EXPECT_EQ (processor.getHistory().getCount(), 0u);
    // Every slot is read although the count is 0, so points from an earlier run that were merely
    // hidden by the count would be found.
    for (int i = 0; i < HistoryRing::length; ++i)
    {
        const auto point = processor.getHistory().read ((std::uint64_t) i);
        EXPECT_EQ (point.momentaryLufs, -std::numeric_limits<float>::infinity());
        EXPECT_EQ (point.shortTermLufs, -std::numeric_limits<float>::infinity());
        EXPECT_EQ (point.truePeakDbtp, -std::numeric_limits<float>::infinity());
    }
}

// The first channel rises from 1/frames to 1 and the others mirror it below zero. No sample is 0
// and none repeats within a channel, so muting, shifting or swapping channels would change the
// buffer.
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
    EXPECT_FALSE (processor.getWorker().isThreadRunning());
    EXPECT_FALSE (processor.getHandOff().isActive());
    EXPECT_FALSE (processor.getStatus().hasAnalysisFailed());
    EXPECT_FALSE (processor.getStatus().isPaused());
    EXPECT_EQ (processor.getSettings().getTarget(), -14.0f);
    EXPECT_EQ (processor.getSettings().getPeakLimit(), -1.0f);
    EXPECT_EQ (processor.getSettings().getGraphWindow(), 60);
    EXPECT_EQ (processor.getSettings().getEditorWidth(), 1040);
    // The generation counts preparations, so it stays 0 until the first prepareToPlay.
    EXPECT_EQ (processor.getHistory().getGeneration(), 0u);
    EXPECT_EQ (processor.getWorker().getThreadName(), "ZEVO loudness analysis");
    EXPECT_EQ (processor.getHandOff().getRing().getNumQueued(), 0);
    expectClearedReadings (processor);
}

// Rates from 8000 to 384000 Hz, both included, start the analysis. Outside that range, and for NaN
// or infinity, the processor reports a failed analysis instead.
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
        EXPECT_EQ (processor.getWorker().isThreadRunning(), c.runs);
        EXPECT_EQ (processor.getHandOff().isActive(), c.runs);
        EXPECT_EQ (processor.getStatus().hasAnalysisFailed(), ! c.runs);

        // The copy has its own samples, so the comparison shows that the audio passes through bit
        // for bit, whether the analysis runs or not.
        const auto original = rampBuffer (2, 512);
        auto buffer = original;
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        for (int c2 = 0; c2 < 2; ++c2)
            for (int f = 0; f < 512; ++f)
                ASSERT_EQ (buffer.getSample (c2, f), original.getSample (c2, f));
        // This also releases processors whose worker was never started, which must work just the
        // same.
        processor.releaseResources();
        EXPECT_FALSE (processor.getWorker().isThreadRunning());
    }
}

TEST (ProcessorLifecycle, ReleaseIsHarmlessTwiceOrBeforePrepare)
{
    ZEVOLoudnessProcessor processor;
    processor.releaseResources();
    EXPECT_FALSE (processor.getWorker().isThreadRunning());

    processor.prepareToPlay (48000.0, 512);
    ASSERT_TRUE (processor.getWorker().isThreadRunning());
    processor.releaseResources();
    // The second call finds the worker already stopped and must leave everything as it is.
    processor.releaseResources();
    EXPECT_FALSE (processor.getWorker().isThreadRunning());
    EXPECT_FALSE (processor.getHandOff().isActive());
}

// Plants leftovers of every kind between two preparations and checks which are cleared. Counters,
// reset requests, readings and history start afresh, while the pause state and the settings belong
// to the user and stay.
TEST (ProcessorLifecycle, EveryPrepareClearsAgainAndBumpsTheGeneration)
{
    ZEVOLoudnessProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    EXPECT_EQ (processor.getHistory().getGeneration(), 1u);
    processor.releaseResources(); // what follows stands for a measurement left behind by the last run

    processor.getStatus().addDroppedFrames (7);
    processor.getStatus().addInvalidSamples (3);
    // Five requests move the reset token away from 0, so finding 0 later shows that the
    // preparation set it back.
    for (int reset = 0; reset < 5; ++reset)
        processor.requestReset();
    processor.getStatus().setPaused (true);
    processor.getSettings().setTarget (-23.0f);
    // Only the fields that differ from a cleared snapshot are filled in; expectClearedReadings
    // would find either of them if it survived.
    MeterSnapshot measured;
    measured.valid = true;
    measured.measuredSeconds = 12.0;
    processor.getReadings().set (measured);

    processor.prepareToPlay (44100.0, 256);
    EXPECT_EQ (processor.getHistory().getGeneration(), 2u);
    EXPECT_EQ (processor.getStatus().getDroppedFrames(), 0u);
    EXPECT_EQ (processor.getStatus().getInvalidSamples(), 0u);
    EXPECT_EQ (processor.getHandOff().getResetToken(), 0u);
    EXPECT_TRUE (processor.getStatus().isPaused()) << "pause and settings survive a preparation";
    EXPECT_EQ (processor.getSettings().getTarget(), -23.0f);
    // The rate differs from that of the first run, so a worker still holding 48000 would be
    // noticed.
    EXPECT_EQ (processor.getWorker().getSampleRate(), 44100.0);
    expectClearedReadings (processor);
    processor.releaseResources();
}

TEST (ProcessorLifecycle, IgnoresBuffersWithTooFewChannelsOrNoSamples)
{
    ZEVOLoudnessProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    // Releasing stops the worker, which would otherwise empty the queue before it could be
    // counted.
    processor.releaseResources();
    processor.getHandOff().setActive (true); // a callback with no reader: whatever it writes stays queued

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> mono (1, 256);
    juce::AudioBuffer<float> empty (2, 0);
    processor.processBlock (mono, midi);
    processor.processBlock (empty, midi);
    // Skipped buffers are not counted as dropped either, since they held nothing that could have
    // been measured.
    EXPECT_EQ (processor.getHandOff().getRing().getNumQueued(), 0);
    EXPECT_EQ (processor.getStatus().getDroppedFrames(), 0u);

    // The same 256 frames as the mono buffer but with both channels, so the channel count alone
    // decides. Silence is queued like any other signal.
    juce::AudioBuffer<float> stereo (2, 256);
    stereo.clear();
    processor.processBlock (stereo, midi);
    EXPECT_EQ (processor.getHandOff().getRing().getNumQueued(), 1) << "a proper buffer is queued";
    // Returns the hand-off to the inactive state that releaseResources had left.
    processor.getHandOff().setActive (false);
}

// Input and output must be the same set, and that set must be one the plug-in knows. The refused
// sets include some with as many channels as an accepted one, such as six discrete channels beside
// 5.1 or 7.1 SDDS beside 7.1, so the check has to look at the speakers and not only at their
// number.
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
        { Set::create5point1point2(), Set::create5point1point2(), true },
        { Set::create5point1point4(), Set::create5point1point4(), true },
        { Set::create7point1point2(), Set::create7point1point2(), true },
        { Set::create7point1point4(), Set::create7point1point4(), true },
        { Set::create9point1point6(), Set::create9point1point6(), true },
        { Set::create7point1point4(), Set::create5point1point4(), false },
        { Set::create7point1point6(), Set::create7point1point6(), false },
        { Set::discreteChannels (16), Set::discreteChannels (16), false },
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

    // zevo-measure's processor takes whatever speakers a file has, where each has a known position.
    ZEVOLoudnessProcessor forFiles (ZEVOLoudnessProcessor::Layouts::everyKnownSpeaker);
    // Apart from 7.1.6, these were refused above in the same form too, and 7.1.6 was as well: only
    // the constructor argument makes the difference.
    for (const auto& set : { Set::createLCR(), Set::quadraphonic(), Set::create7point1SDDS(), Set::create7point1point6() })
        EXPECT_TRUE (forFiles.isBusesLayoutSupported ({ { set }, { set } })) << set.getDescription();
    // Discrete and ambisonic channels have no speaker positions, and a disabled bus has no
    // channels, so they are refused even here.
    for (const auto& set : { Set::discreteChannels (6), Set::ambisonic (1), Set::disabled() })
        EXPECT_FALSE (forFiles.isBusesLayoutSupported ({ { set }, { set } })) << set.getDescription();

    // The list of input buses is empty here, which is a different case from the disabled input bus
    // in the table.
    juce::AudioProcessor::BusesLayout noInput;
    noInput.outputBuses.add (Set::stereo());
    EXPECT_FALSE (processor.isBusesLayoutSupported (noInput));

    EXPECT_EQ (processor.getName(), "ZEVO Loudness Meter");
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    // Hosts may ask for an index outside the single program; the answer is the same for each of
    // them.
    for (const int index : { -1, 0, 1, 99 })
        EXPECT_EQ (processor.getProgramName (index), "Default");
    // Both calls must have no effect, as the two checks after them show.
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "Renamed");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
}
