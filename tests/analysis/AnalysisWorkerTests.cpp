/*
 * Drives a complete processor with its analysis thread and checks the snapshot, the history and
 * the frame counts that the thread publishes. Each test calls prepare first and then feeds sine
 * blocks through the real callback. Offline, process returns only when the reading it asked for is
 * done; in real time the tests wait for a frame count or a state instead. Some tests hold
 * engineMutex to stall the worker at a known point while blocks queue up.
 */
#include "TestSignals.h"
#include "analysis/LoudnessAnalyzer.h"
#include "processor/ZEVOLoudnessProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

namespace
{
    struct RunningAnalysis : ::testing::Test
    {
        // May be called again on the same processor; several tests do so to start a new
        // measurement.
        void prepare (double rate, bool offline, int channels = 2)
        {
            processor.setPlayConfigDetails (channels, channels, rate, 8192);
            processor.setNonRealtime (offline);
            processor.prepareToPlay (rate, 8192);
            ASSERT_TRUE (processor.getWorker().isThreadRunning());
        }

        /** Offline, also waits for the provisional reading the callback asked for. */
        void process (juce::AudioBuffer<float> buffer)
        {
            juce::MidiBuffer midi;
            processor.processBlock (buffer, midi);

            if (processor.isNonRealtime())
                ASSERT_TRUE (waitForOfflineReading());
        }

        bool waitForOfflineReading()
        {
            // Equal counts mean that every flush requested so far has been answered.
            return testsignals::waitUntil ([&] { return processor.getHandOff().getFlushesDone() == processor.getHandOff().getFlushRequests(); });
        }

        void processSine (int frames, float amplitude = 0.5f)
        {
            // Takes channels and rate from the processor, so prepare has to come first.
            process (testsignals::sine (processor.getAudioCallback().getChannels(), frames, processor.getWorker().getSampleRate(), 1000.0, amplitude));
        }

        bool waitForFramesAnalysed (std::uint64_t frames)
        {
            // Waits for an exact total, so callers have to pass every frame analysed since the
            // measurement began.
            return testsignals::waitUntil ([&] { return processor.getWorker().getFramesAnalysed() == frames; });
        }

        ZEVOLoudnessProcessor processor;
    };
}

TEST_F (RunningAnalysis, OfflineCallbackOf12000FramesGivesTwoStepsThenAProvisionalReading)
{
    prepare (48000.0, true);
    // 12000 frames are 0.25 s: steps at 4800 and 9600, then 2400 frames in an open interval.
    processSine (12000);

    EXPECT_EQ (processor.getHistory().getCount(), 2u);
    EXPECT_EQ (processor.getWorker().getFramesAnalysed(), 12000u);
    const auto snapshot = processor.getSnapshot();
    EXPECT_TRUE (snapshot.valid);
    EXPECT_DOUBLE_EQ (snapshot.measuredSeconds, 0.25);

    // The reading at 0.25 s left the interval open: a quiet piece that follows is
    // reported together with the louder frames since the last step (at 0.2 s).
    processSine (100, 0.05f);
    // The louder frames give about -6.02 dBFS. Had the provisional reading closed the interval,
    // only the quiet piece would remain, at about -26.02.
    EXPECT_NEAR (processor.getSnapshot().samplePeakDbfs[0], 20.0 * std::log10 (0.5), 0.01);
    EXPECT_EQ (processor.getHistory().getCount(), 2u);
}

TEST_F (RunningAnalysis, OfflineCallbackEndingBetweenBoundariesRepeatsTheWindowsOfTheLastBoundary)
{
    prepare (48000.0, true);
    // 0.4 s, just enough to fill the first momentary window.
    processSine (19200);
    const auto atBoundary = processor.getSnapshot();
    ASSERT_TRUE (std::isfinite (atBoundary.momentaryLufs));

    // 100 quiet frames later the momentary loudness is still that of 0.4 s;
    // the peak and the time already cover the new frames.
    processSine (100, 0.05f);
    const auto between = processor.getSnapshot();
    // Compared exactly, because the value is repeated and not calculated anew.
    EXPECT_EQ (between.momentaryLufs, atBoundary.momentaryLufs);
    EXPECT_DOUBLE_EQ (between.measuredSeconds, 19300.0 / 48000.0);
    // The interval closed at 19200 frames, so the peak comes from the quiet frames alone, about
    // -26.02 dBFS.
    EXPECT_NEAR (between.samplePeakDbfs[0], 20.0 * std::log10 (0.05), 0.01);

    // The next boundary, at 19680 frames, takes the quiet frames in.
    processSine (380, 0.05f);
    EXPECT_LT (processor.getSnapshot().momentaryLufs, atBoundary.momentaryLufs);
}

TEST_F (RunningAnalysis, StepsFallOnRoundedTenthsOfASecond)
{
    struct Case { double rate; int frames; std::uint64_t points; };
    // Step k falls on k * rate / 10, rounded. At 11025 Hz that is 1102.5, 2205 and 3307.5, hence
    // frames 1103, 2205 and 3308. Adding up a rounded step of 1103 would put the second one at
    // 2206, which the row with 2205 frames rules out.
    const Case cases[] {
        { 11025.0, 1102, 0 }, { 11025.0, 1103, 1 }, { 11025.0, 2204, 1 }, { 11025.0, 2205, 2 },
        { 11025.0, 3308, 3 }, { 44100.0, 4409, 0 }, { 44100.0, 4410, 1 }, { 48000.0, 9600, 2 },
    };

    for (const auto& c : cases)
    {
        prepare (c.rate, true);
        processSine (c.frames);
        EXPECT_EQ (processor.getHistory().getCount(), c.points) << c.rate << " Hz, " << c.frames << " frames";
    }
    processor.releaseResources();
}

TEST_F (RunningAnalysis, NonFiniteSamplesAreMeasuredAsZeroAndCounted)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    auto clean = testsignals::sine (2, 6000, 48000.0, 1000.0, 0.25f);
    auto dirty = clean;
    struct Bad { int channel; int frame; float value; };
    for (const auto& bad : { Bad { 0, 10, nan }, Bad { 1, 4000, inf }, Bad { 0, 5999, -inf }, Bad { 1, 5998, nan } })
    {
        // The clean copy holds zeros exactly where the dirty one holds invalid values, so both
        // runs must give the same readings.
        clean.setSample (bad.channel, bad.frame, 0.0f);
        dirty.setSample (bad.channel, bad.frame, bad.value);
    }

    prepare (48000.0, true);
    process (clean);
    const auto expected = processor.getSnapshot();

    prepare (48000.0, true);
    juce::MidiBuffer midi;
    // Called directly, because process works on a copy and the test has to look at the buffer the
    // callback really received.
    processor.processBlock (dirty, midi);
    ASSERT_TRUE (waitForOfflineReading());
    const auto measured = processor.getSnapshot();

    EXPECT_EQ (processor.getStatus().getInvalidSamples(), 4u);
    EXPECT_TRUE (std::isnan (dirty.getSample (0, 10))) << "the audio passes unchanged";
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_FLOAT_EQ (measured.samplePeakDbfs[c], expected.samplePeakDbfs[c]);
        EXPECT_FLOAT_EQ (measured.rmsDbfs[c], expected.rmsDbfs[c]);
    }
    EXPECT_FLOAT_EQ (measured.truePeakMaxDbtp, expected.truePeakMaxDbtp);
    EXPECT_DOUBLE_EQ (measured.measuredSeconds, expected.measuredSeconds);
}

TEST_F (RunningAnalysis, ResetSkipsTheBlocksQueuedForTheOldMeasurement)
{
    prepare (48000.0, false);
    // The reset is expected to raise this by exactly one.
    const auto generationBefore = processor.getHistory().getGeneration();

    {
        // The reader is held up inside the engine while 500 blocks queue up.
        const std::lock_guard<std::mutex> engineBusy (engineMutex);
        // In real-time mode process does not wait. Waiting for a reading here would get nowhere,
        // as the worker needs the mutex held above.
        for (int i = 0; i < 500; ++i)
            processSine (1024);
        // Requested while the blocks are still queued, so the worker has to skip them and not add
        // them to the new measurement.
        processor.requestReset();
    }

    // An offline callback's reading follows once the reader has drained everything before it.
    processor.setNonRealtime (true);
    processSine (4800);

    EXPECT_EQ (processor.getHistory().getGeneration(), generationBefore + 1);
    // Only the block sent after the reset counts, not the 512000 frames before it.
    EXPECT_EQ (processor.getWorker().getFramesAnalysed(), 4800u);
    EXPECT_EQ (processor.getHistory().getCount(), 1u);
    EXPECT_DOUBLE_EQ (processor.getSnapshot().measuredSeconds, 0.1);
    // Shows that all 500 blocks fitted into the ring, so they were skipped by the reset and not
    // lost to an overflow.
    EXPECT_EQ (processor.getStatus().getDroppedFrames(), 0u);
}

TEST_F (RunningAnalysis, PausePublishesThePartialIntervalOnceAndQueuesNothing)
{
    prepare (48000.0, false);
    // Less than one step of 4800 frames, so nothing is published until the pause.
    processSine (1000);
    ASSERT_TRUE (waitForFramesAnalysed (1000));

    processor.getStatus().setPaused (true);
    ASSERT_TRUE (testsignals::waitUntil ([&] { return processor.getSnapshot().valid; }));
    EXPECT_DOUBLE_EQ (processor.getSnapshot().measuredSeconds, 1000 / 48000.0);

    const auto progress = processor.getHandOff().getProgress();
    // Two full steps if it were measured; while paused none of it may be queued, dropped or
    // analysed.
    processSine (9600);
    // Gives the worker time to publish a second time, which the progress check would reveal.
    juce::Thread::sleep (20);
    EXPECT_EQ (processor.getHandOff().getRing().getNumQueued(), 0);
    EXPECT_EQ (processor.getStatus().getDroppedFrames(), 0u);
    EXPECT_EQ (processor.getWorker().getFramesAnalysed(), 1000u);
    EXPECT_EQ (processor.getHandOff().getProgress(), progress) << "the partial interval is published only once";
    EXPECT_EQ (processor.getHistory().getCount(), 0u);
}

TEST_F (RunningAnalysis, StoppingPublishesAFinalReadingOfAllAnalysedAudioWithoutAHistoryPoint)
{
    prepare (48000.0, false);
    // One step at 4800 frames and 2200 frames left over. Stopping has to report the remainder in
    // the snapshot without adding a history point.
    processSine (7000);
    ASSERT_TRUE (waitForFramesAnalysed (7000));
    EXPECT_EQ (processor.getHistory().getCount(), 1u);

    processor.releaseResources();
    const auto snapshot = processor.getSnapshot();
    EXPECT_TRUE (snapshot.valid);
    EXPECT_DOUBLE_EQ (snapshot.measuredSeconds, 7000 / 48000.0);
    EXPECT_EQ (processor.getHistory().getCount(), 1u);
}

TEST_F (RunningAnalysis, StoppingMeasuresTheBlocksQueuedWhileTheWorkerWasBusy)
{
    prepare (48000.0, false);
    processSine (1000);
    ASSERT_TRUE (waitForFramesAnalysed (1000));

    // Declared outside the locked scope so that it can be joined after the mutex is free. Joining
    // inside would deadlock: stopping waits for the worker, and the worker for the mutex.
    std::thread release;
    {
        // Pausing makes the idle worker publish the open interval, where it
        // waits for the engine that another instance holds: it has found the
        // ring empty and not yet asked whether to stop.
        const std::lock_guard<std::mutex> engineBusy (engineMutex);
        processor.getStatus().setPaused (true);
        // Time for the worker to notice the pause and block on the engine.
        juce::Thread::sleep (50);
        processor.getStatus().setPaused (false);

        // The host's last callbacks, then the host stops the plug-in.
        processSine (1900);
        // 1000 + 1900 + 1900 frames make exactly one step of 4800, so a lost block would show in
        // the history as well.
        processSine (1900);
        release = std::thread ([this] { processor.releaseResources(); });
        // The mutex is kept until stopping has begun, so that the worker finds both queued blocks
        // and the stop request when it wakes.
        EXPECT_TRUE (testsignals::waitUntil ([this] { return ! processor.getHandOff().isActive(); }));
        juce::Thread::sleep (20);
    }

    release.join();
    EXPECT_EQ (processor.getWorker().getFramesAnalysed(), 4800u);
    EXPECT_DOUBLE_EQ (processor.getSnapshot().measuredSeconds, 0.1);
    EXPECT_EQ (processor.getHistory().getCount(), 1u);
}

TEST_F (RunningAnalysis, StoppingAfterAFailurePublishesNothing)
{
    prepare (48000.0, false);
    processSine (6000);
    ASSERT_TRUE (waitForFramesAnalysed (6000));
    // Set by hand to stand in for a real failure; the next 6000 frames must then stay out of the
    // measurement.
    processor.getStatus().setAnalysisFailed (true);
    processSine (6000);
    juce::Thread::sleep (20);

    processor.releaseResources();
    // Still the reading of the step at 4800 frames. A final reading would have given 0.125 s for
    // the 6000 frames analysed.
    EXPECT_DOUBLE_EQ (processor.getSnapshot().measuredSeconds, 0.1);
    EXPECT_EQ (processor.getWorker().getFramesAnalysed(), 6000u);
}

TEST_F (RunningAnalysis, ResetAfterAFailureStartsAWorkingMeasurement)
{
    prepare (48000.0, true);
    processSine (4800);
    processor.getStatus().setAnalysisFailed (true);
    // This still waits for an offline reading, so the worker has to answer flush requests even
    // after a failure.
    processSine (4800);
    EXPECT_EQ (processor.getWorker().getFramesAnalysed(), 4800u);

    processor.requestReset();
    // The worker clears the failure in its own time, and audio sent before that could be discarded
    // like the block above.
    ASSERT_TRUE (testsignals::waitUntil ([&] { return ! processor.getStatus().hasAnalysisFailed(); }));
    processSine (4800);
    // 4800 and not 9600, because the count starts again with the reset.
    EXPECT_EQ (processor.getWorker().getFramesAnalysed(), 4800u);
    EXPECT_EQ (processor.getHistory().getCount(), 1u);
}
