// The meter driven by a host's play head: a new measurement at every play
// start, stopped audio held out of the measurement, hosts without a transport.

#include "TestPlayHead.h"
#include "TestSignals.h"
#include "processor/ZEVOLoudnessProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
    constexpr double rate = 48000.0;
    // 960 frames are 20 ms at this rate, so a whole second is exactly 50 blocks and each segment
    // below begins on a block boundary. No block mixes two transport states.
    constexpr int hostBlock = 960;

    using State = TestPlayHead::State;

    /** A stretch of the session: the transport's state and a 1 kHz tone. */
    struct Segment
    {
        State transport;
        double seconds;
        float amplitude;

        juce::AudioBuffer<float> audio() const
        {
            // Rounding keeps a product that lands just below a whole number from losing a frame.
            return testsignals::sine (2, (int) std::lround (seconds * rate), rate, 1000.0, amplitude);
        }
    };

    /** A prepared stereo processor fed in host blocks of 20 ms. */
    struct Meter
    {
        explicit Meter (bool offline = false)
        {
            // Layout, rate and offline mode must be known before prepareToPlay, which sets up the
            // hand-off and starts the reader.
            processor.setPlayConfigDetails (2, 2, rate, hostBlock);
            processor.setNonRealtime (offline);
            processor.prepareToPlay (rate, hostBlock);
        }

        void feed (const juce::AudioBuffer<float>& audio)
        {
            juce::MidiBuffer midi;

            for (int start = 0; start < audio.getNumSamples(); start += hostBlock)
            {
                // processBlock needs a buffer it may write to, while the audio passed in is const,
                // so each block is a copy. A remainder under 960 frames goes out as a shorter last
                // block.
                juce::AudioBuffer<float> block (2, std::min (hostBlock, audio.getNumSamples() - start));
                for (int c = 0; c < 2; ++c)
                    block.copyFrom (c, 0, audio, c, start, block.getNumSamples());
                processor.processBlock (block, midi);
            }
        }

        /** Plays the segments with the play head following them. */
        void play (TestPlayHead& playHead, const std::vector<Segment>& segments)
        {
            // The processor keeps only the pointer, so the play head must live as long as blocks
            // are being fed. Its state changes between segments, never within one.
            processor.setPlayHead (&playHead);
            for (const auto& segment : segments)
            {
                playHead.state = segment.transport;
                feed (segment.audio());
            }
        }

        // Waits for the ring to empty but leaves the analysis running, for tests that read the
        // live status. finalReading ends the analysis instead.
        bool drained()
        {
            return testsignals::waitUntil ([this] { return processor.getHandOff().getRing().getNumQueued() == 0; });
        }

        /** The reading after the analysis has drained the ring and stopped. */
        MeterSnapshot finalReading()
        {
            processor.releaseResources();
            return processor.getSnapshot();
        }

        ZEVOLoudnessProcessor processor;
    };

    /** The readings of a fresh meter without a play head that is fed only these segments. */
    MeterSnapshot freshReadingOf (const std::vector<Segment>& segments)
    {
        // With no play head the segments' transport states have no effect, so everything fed is
        // measured. The reference runs in real-time mode even when the meter compared with it ran
        // offline.
        Meter reference;
        for (const auto& segment : segments)
            reference.feed (segment.audio());
        return reference.finalReading();
    }

    // Compares for exact equality, which can hold because both meters put the same samples through
    // the same arithmetic. A restart one block early or late would already change measuredSeconds
    // by 0.02.
    void expectSameReadings (const MeterSnapshot& actual, const MeterSnapshot& expected)
    {
        EXPECT_EQ (actual.measuredSeconds, expected.measuredSeconds);
        EXPECT_EQ (actual.integratedLufs, expected.integratedLufs);
        EXPECT_EQ (actual.loudnessRangeLu, expected.loudnessRangeLu);
        EXPECT_EQ (actual.truePeakMaxDbtp, expected.truePeakMaxDbtp);
        EXPECT_EQ (actual.maxMomentaryLufs, expected.maxMomentaryLufs);
        EXPECT_EQ (actual.maxShortTermLufs, expected.maxShortTermLufs);
        EXPECT_EQ (actual.momentaryLufs, expected.momentaryLufs);
        EXPECT_EQ (actual.shortTermLufs, expected.shortTermLufs);
    }

    // The three levels lie at least 10 dB apart, so audio counted from the wrong segment moves the
    // readings clearly. The dBFS figures are 20 * log10 of the amplitude, and 0.0316 gives about
    // -30.006.
    const Segment firstPass { State::playing, 6.0, 0.1f };       // -20 dBFS
    const Segment stoppedBetween { State::stopped, 2.0, 0.5f };  // -6 dBFS
    const Segment secondPass { State::playing, 4.0, 0.0316f };   // -30 dBFS
}

TEST (TransportFollowing, PlayStartRestartsTheMeasurementExactlyAtItsFirstBlock)
{
    // All blocks are queued faster than the analysis takes them in real time,
    // so a restart that did not travel with the blocks would land elsewhere.
    for (const bool offline : { false, true })
    {
        SCOPED_TRACE (offline ? "offline" : "real-time");
        // No option is set here, so the test also pins down that a play start begins a new
        // measurement by default.
        Meter meter (offline);
        TestPlayHead playHead;
        meter.play (playHead, { firstPass, stoppedBetween, secondPass });

        const auto reading = meter.finalReading();
        expectSameReadings (reading, freshReadingOf ({ secondPass }));
        EXPECT_EQ (reading.measuredSeconds, 4.0);
        // A 1 kHz sine in one channel reads about 3 dB below its peak level, and the same tone in
        // a second channel adds 3 dB. The stereo loudness therefore comes out near the peak
        // figure.
        EXPECT_NEAR (reading.integratedLufs, -30.0, 0.1) << "a -30 dBFS stereo tone";
        // 40 entries for 4.0 s are one for each 100 ms, so the history starts again together with
        // the measurement.
        EXPECT_EQ (meter.processor.getHistory().getCount(), 40u);
    }
}

TEST (TransportFollowing, OptionsDecideWhatThePassesAndTheStoppedAudioAddUpTo)
{
    const struct
    {
        const char* description;
        bool resetOnPlayStart, measureOnlyWhilePlaying;
        std::vector<Segment> measured;
    } cases[] {
        { "reset on play start", true, false, { secondPass } },
        { "both options", true, true, { secondPass } },
        { "measure only while playing", false, true, { firstPass, secondPass } },
        { "neither option", false, false, { firstPass, stoppedBetween, secondPass } },
    };

    // The first two rows expect the same result because the restart at secondPass discards
    // whatever came before, measured or not. In the third, the passes must join as if the stop
    // between them had not happened.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        Meter meter;
        meter.processor.getSettings().setResetOnPlayStart (c.resetOnPlayStart);
        meter.processor.getSettings().setMeasureOnlyWhilePlaying (c.measureOnlyWhilePlaying);
        TestPlayHead playHead;
        meter.play (playHead, { firstPass, stoppedBetween, secondPass });
        expectSameReadings (meter.finalReading(), freshReadingOf (c.measured));
    }
}

TEST (TransportFollowing, StoppedAudioHeldOutOfTheMeasurementStillMovesTheLevels)
{
    // Also when the host reports the transport only when it changes, as LV2 hosts do.
    for (const bool reportedOnlyOnChange : { false, true })
    {
        SCOPED_TRACE (reportedOnlyOnChange ? "reported only on change" : "reported every block");
        Meter meter;
        meter.processor.getSettings().setResetOnPlayStart (false);
        meter.processor.getSettings().setMeasureOnlyWhilePlaying (true);
        TestPlayHead playHead;
        meter.processor.setPlayHead (&playHead);

        for (const auto& segment : { firstPass, stoppedBetween })
        {
            playHead.state = segment.transport;
            auto audio = segment.audio();
            // Feeds only the first 960 frames under the reported state; the rest follows once the
            // state may have become unknown. The buffer refers to the memory of audio without
            // copying it, so audio must outlive the call.
            meter.feed (juce::AudioBuffer<float> (audio.getArrayOfWritePointers(), 2, hostBlock));

            if (reportedOnlyOnChange)
                playHead.state = State::unknown;

            // In this constructor the third argument is the start frame and the fourth the length,
            // while in the call above the third is the length. An unknown state must leave the
            // last reported one in force here.
            meter.feed (juce::AudioBuffer<float> (audio.getArrayOfWritePointers(), 2, hostBlock, audio.getNumSamples() - hostBlock));
        }

        ASSERT_TRUE (meter.drained());
        EXPECT_TRUE (meter.processor.getStatus().isWaitingForPlayback());
        const auto held = meter.processor.getSnapshot();
        EXPECT_EQ (held.measuredSeconds, 6.0);
        EXPECT_EQ (meter.processor.getHistory().getCount(), 60u);
        EXPECT_NEAR (held.samplePeakDbfs[0], -6.0, 0.05) << "the level display follows the stopped audio";
        // The RMS of a sine lies about 3 dB below its peak, so -6 dBFS gives -9.
        EXPECT_NEAR (held.rmsDbfs[1], -9.0, 0.05);
        EXPECT_NEAR (held.integratedLufs, -20.0, 0.1) << "only the -20 dBFS pass is measured";
    }
}

TEST (TransportFollowing, HostsWithoutATransportMeasureEverythingWhateverTheOptions)
{
    const struct
    {
        const char* description;
        bool hasPlayHead;
        State state;
    } cases[] {
        { "no play head", false, State::unknown },
        { "play head without a position", true, State::unknown },
        { "play head that never plays", true, State::stopped },
    };

    const Segment loud { State::stopped, 2.0, 0.5f };
    const Segment quiet { State::stopped, 1.0, 0.05f };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        Meter meter;
        meter.processor.getSettings().setResetOnPlayStart (true);
        meter.processor.getSettings().setMeasureOnlyWhilePlaying (true);
        TestPlayHead playHead;
        playHead.state = c.state;
        meter.processor.setPlayHead (c.hasPlayHead ? &playHead : nullptr);
        meter.feed (loud.audio());
        meter.feed (quiet.audio());

        // The third case never reports playing, so its stop must not hold audio back: all 3 s are
        // measured although measuring only while playing is on.
        EXPECT_FALSE (meter.processor.getStatus().isWaitingForPlayback());
        expectSameReadings (meter.finalReading(), freshReadingOf ({ loud, quiet }));
    }
}

TEST (TransportFollowing, PausedThroughAPlayStartResumesWithoutANewMeasurement)
{
    Meter meter;
    TestPlayHead playHead;
    meter.play (playHead, { firstPass });
    meter.processor.getStatus().setPaused (true);
    // Nothing is handed over while paused, yet the callback still sees the change from stopped to
    // playing at the start of secondPass.
    meter.play (playHead, { stoppedBetween, secondPass });
    meter.processor.getStatus().setPaused (false);

    // The play start while paused restarts the measurement at the first block
    // handed over after it; resuming later in the pass starts nothing new.
    const Segment rest { State::playing, 2.0, 0.0316f };
    meter.play (playHead, { rest, rest });
    // The second rest follows with the transport already playing, so it adds to the first: 4 s are
    // expected, not 2.
    expectSameReadings (meter.finalReading(), freshReadingOf ({ rest, rest }));
}
