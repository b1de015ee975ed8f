/*
 * Drives one processor from several threads at once and then checks that it still measures
 * exactly. In each cycle an audio thread plays blocks while an editor thread presses buttons and
 * counts implausible readings, until the test thread raises a shared stop flag and joins both. A
 * reset and a short signal of known length follow, and the results are read after the processor
 * has been released.
 */
#include "TestSignals.h"
#include "processor/ZEVOLoudnessProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
    /** Plays 512-frame blocks into the processor as fast as an audio thread may, until stopped. */
    void feedAudio (ZEVOLoudnessProcessor& processor, const std::atomic<bool>& stop)
    {
        auto block = testsignals::sine (2, 512, 48000.0, 997.0, 0.3f);
        juce::MidiBuffer midi;
        while (! stop)
        {
            processor.processBlock (block, midi);
            std::this_thread::yield();
        }
    }

    /** Acts as the editor: presses Pause, Resume and Reset and reads everything it shows. */
    int pressButtonsAndRead (ZEVOLoudnessProcessor& processor, const std::atomic<bool>& stop)
    {
        int faults = 0;
        for (int tick = 0; ! stop; ++tick)
        {
            // 7 and 11 share no factor, so pauses and resets drift against each other and fall on
            // the same tick only every 77 ticks.
            if (tick % 7 == 0)
                processor.getStatus().setPaused (! processor.getStatus().isPaused());
            if (tick % 11 == 0)
                processor.requestReset();

            const auto snapshot = processor.getSnapshot();
            // Only NaN counts as a fault here; minus infinity is the regular reading of a cleared
            // meter.
            for (float level : { snapshot.momentaryLufs, snapshot.shortTermLufs, snapshot.integratedLufs,
                                 snapshot.truePeakMaxDbtp, snapshot.samplePeakDbfs[0], snapshot.rmsDbfs[1] })
                faults += std::isnan (level) ? 1 : 0;
            // Written as a condition that must hold, because a comparison with NaN is false and so
            // counts as a fault too.
            faults += snapshot.loudnessRangeLu >= 0.0f && snapshot.measuredSeconds >= 0.0 ? 0 : 1;

            const auto count = processor.getHistory().getCount();
            const auto shown = std::min<std::uint64_t> (count, HistoryRing::length);
            // Points are addressed by their running number: with 700 written and 600 shown,
            // reading starts at 100.
            for (std::uint64_t i = 0; i < shown; ++i)
                faults += std::isnan (processor.getHistory().read (count - shown + i).momentaryLufs) ? 1 : 0;

            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        return faults;
    }
}

TEST (ConcurrencyStress, AudioEditorAndHostThreadsTogetherLeaveAConsistentMeter)
{
    ZEVOLoudnessProcessor processor;
    juce::MidiBuffer midi;

    for (int cycle = 0; cycle < 4; ++cycle)
    {
        processor.prepareToPlay (48000.0, 512);
        std::atomic<bool> stop { false };
        // A plain int is enough: the editor thread writes it once and it is read only after join.
        int editorFaults = 0;

        std::thread audio ([&] { feedAudio (processor, stop); });
        std::thread editor ([&] { editorFaults = pressButtonsAndRead (processor, stop); });
        std::this_thread::sleep_for (std::chrono::milliseconds (300));
        stop = true;
        audio.join();
        editor.join();
        EXPECT_EQ (editorFaults, 0) << "cycle " << cycle;

        // After the storm the meter still measures exactly what it is given.
        processor.getStatus().setPaused (false);
        processor.requestReset();
        // The reset takes effect on another thread. Blocks played before it is complete could be
        // cleared along with the old measurement, and the exact counts below would not hold.
        ASSERT_TRUE (testsignals::waitUntil ([&] { return processor.getHistory().getCount() == 0 && processor.getWorker().getFramesAnalysed() == 0
                                                          && processor.getHandOff().getRing().getNumQueued() == 0; }));
        auto block = testsignals::sine (2, 480, 48000.0, 997.0, 0.3f);
        // 30 blocks of 480 frames are 14400 frames, or 0.3 s at 48 kHz, which must give three
        // history points.
        for (int i = 0; i < 30; ++i)
            processor.processBlock (block, midi);
        processor.releaseResources();

        EXPECT_EQ (processor.getHistory().getCount(), 3u) << "cycle " << cycle;
        EXPECT_DOUBLE_EQ (processor.getSnapshot().measuredSeconds, 0.3) << "cycle " << cycle;
        EXPECT_EQ (processor.getStatus().getDroppedFrames(), 0u) << "cycle " << cycle;
    }
}
