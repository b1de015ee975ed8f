/*
 * Follows audio from the host callback through the ring to the analysis reader, and checks what is
 * counted when it cannot be passed on. The StalledReader tests prepare the parts by hand, so no
 * reader runs and the queued blocks stay in the ring to be inspected. The offline tests go through
 * prepareToPlay, so a reader on its own thread drains the ring while the callback fills it. Some
 * of them hold engineMutex to stall that reader and make the callback wait for room.
 */
#include "TestSignals.h"
#include "analysis/LoudnessAnalyzer.h"
#include "processor/ZEVOLoudnessProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
    /** A processor whose callback hands audio to the ring while no reader drains it,
        so the test sees exactly what the callback queued. */
    struct StalledReader : ::testing::Test
    {
        // Stands in for prepareToPlay without starting a reader. The callback and the hand-off get
        // the same channel count, and the hand-off becomes active only when the rest is in place.
        // Each requestReset raises the token by one, so on a fresh processor token = 7 makes the
        // queued blocks carry 7.
        void activate (int channels, std::uint64_t token = 0)
        {
            auto& handOff = processor.getHandOff();
            processor.getAudioCallback().prepare (channels);
            handOff.prepare (channels);
            for (std::uint64_t reset = 0; reset < token; ++reset)
                handOff.requestReset();
            handOff.setActive (true);
        }

        void process (juce::AudioBuffer<float>& buffer)
        {
            juce::MidiBuffer midi;
            processor.processBlock (buffer, midi);
        }

        // Oldest block first. The pointers refer to the ring's own slots, not to copies, so they
        // must be used before the ring is reset, prepared or filled again.
        std::vector<AudioBlock*> queuedBlocks()
        {
            std::vector<AudioBlock*> blocks;
            for (int i = 0; i < processor.getHandOff().getRing().getNumQueued(); ++i)
                blocks.push_back (&processor.getHandOff().getRing()[i]);
            return blocks;
        }

        ZEVOLoudnessProcessor processor;
    };
}

TEST_F (StalledReader, HostBlockBecomesRingBlocksOfAtMost1024FramesWithOneToken)
{
    activate (2, 7);
    auto buffer = testsignals::numbered (2, 2500);
    // A deep copy made before processing serves twice: as the source the ring samples must match,
    // and as proof that the callback leaves the host's audio unchanged.
    const auto original = buffer;
    process (buffer);

    const auto blocks = queuedBlocks();
    ASSERT_EQ (blocks.size(), 3u);
    // 2500 frames fill two blocks of 1024 and leave 2500 - 2048 = 452 for the third.
    const int expectedFrames[] { 1024, 1024, 452 };
    int hostFrame = 0;

    for (size_t b = 0; b < blocks.size(); ++b)
    {
        EXPECT_EQ (blocks[b]->resetToken, 7u);
        ASSERT_EQ (blocks[b]->numFrames, expectedFrames[b]);
        // hostFrame runs on across the blocks while f starts again in each one: host frame 1024 is
        // frame 0 of block 1, with its two channels at samples[0] and samples[1].
        for (int f = 0; f < blocks[b]->numFrames; ++f, ++hostFrame)
            for (int c = 0; c < 2; ++c)
                ASSERT_EQ (blocks[b]->samples[f * 2 + c], original.getSample (c, hostFrame)) << "block " << b << " frame " << f;
    }

    // Comparing bytes is stricter than comparing floats: a zero that changed its sign would show
    // here too.
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (0, std::memcmp (buffer.getReadPointer (c), original.getReadPointer (c), sizeof (float) * 2500));
}

TEST_F (StalledReader, MonoPreparationCopiesOnlyChannelZeroOfAWiderBuffer)
{
    activate (1);
    auto buffer = testsignals::numbered (2, 1500);
    process (buffer);

    const auto blocks = queuedBlocks();
    ASSERT_EQ (blocks.size(), 2u);
    EXPECT_EQ (blocks[1]->numFrames, 476);
    // Channel 0 of the numbered signal holds its own frame index, so the second block has to begin
    // with 1024.
    for (int f = 0; f < 1024; ++f)
        ASSERT_EQ (blocks[0]->samples[f], (float) f);
    for (int f = 0; f < 476; ++f)
        ASSERT_EQ (blocks[1]->samples[f], (float) (1024 + f));
    // Index 476 lies behind the block's last valid frame but still inside its slot, which has room
    // for 1024 mono samples.
    EXPECT_EQ (blocks[1]->samples[476], 0.0f) << "nothing of channel 1 may follow the mono frames";
}

TEST_F (StalledReader, SurroundBlocksCarryEveryChannelInterleaved)
{
    for (const int channels : { 5, 6, 7, 8 })
    {
        activate (channels);
        // The loop reuses one processor, so the ring is emptied to make the count below cover this
        // layout's blocks alone.
        processor.getHandOff().getRing().reset();
        auto buffer = testsignals::numbered (channels, 1500);
        const auto original = buffer;
        process (buffer);

        const auto blocks = queuedBlocks();
        ASSERT_EQ (blocks.size(), 2u) << channels;
        // For example, frame 1100 of six channels is frame 76 of block 1, so its channel 2 is
        // expected at samples[76 * 6 + 2], which is samples[458].
        for (int f = 0; f < 1500; ++f)
            for (int c = 0; c < channels; ++c)
                ASSERT_EQ (blocks[(size_t) f / 1024]->samples[(f % 1024) * channels + c], original.getSample (c, f))
                    << channels << " channels, frame " << f << " channel " << c;

        for (int c = 0; c < channels; ++c)
            EXPECT_EQ (0, std::memcmp (buffer.getReadPointer (c), original.getReadPointer (c), sizeof (float) * 1500));
    }
}

TEST_F (StalledReader, RingIsSizedBySamplesNotByItsWidestSlot)
{
    // Mono and stereo keep 8 MiB; surround gets 10 MiB, not the 32 MiB that
    // 1024 slots of eight channels would take.
    const struct { int channels; int blocks; std::size_t mebibytes; } cases[] {
        { 1, 2048, 8 }, { 2, 1024, 8 }, { 5, 512, 10 }, { 6, 426, 10 }, { 7, 365, 10 }, { 8, 320, 10 },
    };

    ZEVOLoudnessProcessor unprepared;
    EXPECT_EQ (unprepared.getHandOff().getRing().getCapacity(), 0) << "no store before the layout is known";

    // The block count is the store divided by the slot size, rounded down. 10 MiB hold 2621440
    // floats and a six-channel slot takes 6 * 1024 = 6144, which gives 426 whole blocks with a
    // remainder too small for another.
    for (const auto& c : cases)
    {
        processor.getHandOff().getRing().setChannels (c.channels);
        EXPECT_EQ (processor.getHandOff().getRing().getCapacity(), c.blocks) << c.channels;
        EXPECT_EQ (AudioBlockRing::samplesFor (c.channels) * sizeof (float), c.mebibytes << 20) << c.channels;

        for (int i = 0; i < c.blocks; ++i)
        {
            const auto* first = processor.getHandOff().getRing()[i].samples;
            const auto* last = first + AudioBlock::maxFrames * c.channels - 1;
            // The last sample of a full block must lie before the first sample of the next one, so
            // slots may touch but not share a sample. The first condition keeps the final block
            // from being compared with a slot past the end.
            ASSERT_TRUE (i + 1 == c.blocks || last < processor.getHandOff().getRing()[i + 1].samples) << "blocks overlap";
        }
    }
}

TEST_F (StalledReader, ChannelsBeyondWhatTheRingWasSizedForAreNotQueued)
{
    activate (2);
    // Eight channels meet slots sized for two, so a full block of this audio would run over into
    // the slots behind it.
    processor.getAudioCallback().prepare (8);   // never so after prepareToPlay, which sizes the ring
    auto buffer = testsignals::numbered (8, 512);
    process (buffer);
    EXPECT_EQ (processor.getHandOff().getRing().getNumQueued(), 0);
}

TEST_F (StalledReader, FullRingInRealtimeCountsTheFramesWithoutABlock)
{
    struct Case { int blocksAlreadyQueued; int hostFrames; int expectedDropped; int expectedQueued; };
    // The stereo ring has 1024 slots, of which 1023 can be filled. 2500 host frames need three
    // blocks: after 1020 they all fit, after 1022 only the first 1024 frames do, and 2500 - 1024 =
    // 1476 are dropped.
    const Case cases[] {
        { 1023, 300, 300, 1023 },   // no free block: the whole callback is dropped
        { 1022, 2500, 1476, 1023 }, // one free block: its 1024 frames go in, the rest is dropped
        { 1020, 2500, 0, 1023 },    // exactly enough blocks
    };

    for (const auto& c : cases)
    {
        // A processor of its own gives each case an empty ring and a dropped count of zero; with a
        // shared one the counts would add up.
        ZEVOLoudnessProcessor fresh;
        fresh.getAudioCallback().prepare (2);
        fresh.getHandOff().getRing().setChannels (2);
        fresh.getHandOff().setActive (true);
        juce::MidiBuffer midi;

        // A callback of exactly 1024 frames takes one block, so the number of calls equals the
        // number of blocks queued.
        auto oneBlock = testsignals::numbered (2, 1024);
        for (int i = 0; i < c.blocksAlreadyQueued; ++i)
            fresh.processBlock (oneBlock, midi);
        ASSERT_EQ (fresh.getStatus().getDroppedFrames(), 0u);

        auto buffer = testsignals::numbered (2, c.hostFrames);
        fresh.processBlock (buffer, midi);
        EXPECT_EQ (fresh.getStatus().getDroppedFrames(), (std::uint64_t) c.expectedDropped) << c.blocksAlreadyQueued;
        EXPECT_EQ (fresh.getHandOff().getRing().getNumQueued(), c.expectedQueued) << c.blocksAlreadyQueued;
    }
}

TEST_F (StalledReader, CallbacksThatMustNotMeasureWriteAndCountNothing)
{
    struct Case { const char* name; bool active; bool paused; int bufferChannels; int frames; };
    const Case cases[] {
        { "paused", true, true, 2, 512 },
        { "inactive", false, false, 2, 512 },
        { "fewer channels than prepared", true, false, 1, 512 },
        { "empty buffer", true, false, 2, 0 },
    };

    for (const auto& c : cases)
    {
        activate (2);
        // activate has just switched the hand-off on, so the inactive case must switch it off
        // after that call. The paused flag is written in every round, which keeps the first case
        // from pausing the later ones.
        processor.getHandOff().setActive (c.active);
        processor.getStatus().setPaused (c.paused);
        auto buffer = testsignals::numbered (c.bufferChannels, c.frames);
        process (buffer);
        EXPECT_EQ (processor.getHandOff().getRing().getNumQueued(), 0) << c.name;
        // The count stands for audio that found no room. Audio left out on purpose must not raise
        // it.
        EXPECT_EQ (processor.getStatus().getDroppedFrames(), 0u) << c.name;
    }
}

TEST_F (StalledReader, OfflineCallbackWithoutRunningReaderGivesUpAndCountsTheRest)
{
    activate (2);
    // Offline the queue ends at offlineQueueLimit, and a callback that finds it full waits for the
    // reader instead of dropping at once.
    processor.setNonRealtime (true);
    auto oneBlock = testsignals::numbered (2, 1024);
    for (int i = 0; i < HandOff::offlineQueueLimit; ++i)
        process (oneBlock);
    ASSERT_EQ (processor.getStatus().getDroppedFrames(), 0u);

    // The queue is at its limit and no reader runs, so waiting could not help: the callback
    // returns and counts all 700 frames as dropped. This is not marked as a failed analysis,
    // unlike a running reader that makes no progress.
    auto buffer = testsignals::numbered (2, 700);
    process (buffer);
    EXPECT_EQ (processor.getStatus().getDroppedFrames(), 700u);
    EXPECT_EQ (processor.getHandOff().getRing().getNumQueued(), HandOff::offlineQueueLimit);
    EXPECT_FALSE (processor.getHandOff().isOfflineWaiting());
    EXPECT_FALSE (processor.getStatus().hasAnalysisFailed());
}

namespace
{
    struct OfflineRender
    {
        // The offline flag and both bus layouts come before prepareToPlay, which takes the channel
        // count from the layout and sizes the ring by it. Input and output get the same layout.
        explicit OfflineRender (int maxBlock, const juce::AudioChannelSet& layout = juce::AudioChannelSet::stereo())
        {
            processor.setNonRealtime (true);
            processor.setChannelLayoutOfBus (true, 0, layout);
            processor.setChannelLayoutOfBus (false, 0, layout);
            processor.prepareToPlay (48000.0, maxBlock);
        }

        void process (juce::AudioBuffer<float>& buffer)
        {
            juce::MidiBuffer midi;
            processor.processBlock (buffer, midi);
        }

        // Callbacks raise the request count and the reader raises the done count from its own
        // thread. Once they are equal, the snapshot covers the audio of every callback so far,
        // provided no callback runs during the wait.
        bool waitForEveryFlush()
        {
            return testsignals::waitUntil ([&] { return processor.getHandOff().getFlushesDone() == processor.getHandOff().getFlushRequests(); });
        }

        ZEVOLoudnessProcessor processor;
    };
}

TEST (OfflineHandOff, CallbacksAskForAReadingThatFollowsOnceTheRingHasDrained)
{
    OfflineRender render (4096);

    for (int callback = 1; callback <= 5; ++callback)
    {
        auto buffer = testsignals::sine (2, 3000, 48000.0, 1000.0, 0.5f);
        render.process (buffer);
        EXPECT_EQ (render.processor.getHandOff().getFlushRequests(), (std::uint64_t) callback);
        EXPECT_FALSE (render.processor.getHandOff().isOfflineWaiting());

        ASSERT_TRUE (render.waitForEveryFlush());
        ASSERT_FALSE (render.processor.getStatus().hasAnalysisFailed());
        // 3000 frames are 62.5 ms, so the second reading must show 0.125 s. They end in a partial
        // block of 3000 - 2048 = 952 frames, which has to be measured as well.
        EXPECT_DOUBLE_EQ (render.processor.getSnapshot().measuredSeconds, callback * 3000 / 48000.0);
    }

    EXPECT_EQ (render.processor.getStatus().getDroppedFrames(), 0u);
}

TEST (OfflineHandOff, CallbackAheadOfABusyReaderWaitsForRoomAndDropsNothing)
{
    OfflineRender render (1024);
    auto buffer = testsignals::sine (2, 1024, 48000.0, 1000.0, 0.5f);
    render.process (buffer); // the reader is past its start-up
    // Three times what the queue may hold, so the callbacks cannot get through without the reader
    // making room.
    constexpr int callbacks = 3 * HandOff::offlineQueueLimit;

    // Another instance holds the engine for a while, so the reader falls behind.
    std::atomic<bool> engineTaken { false };
    std::thread busyInstance ([&]
    {
        const std::lock_guard<std::mutex> engineBusy (engineMutex);
        engineTaken = true;
        juce::Thread::sleep (300);
    });
    // The flag is set with the mutex already held. Starting before that could let the reader keep
    // up, and the wait for room would go untested.
    while (! engineTaken)
        std::this_thread::yield();

    for (int i = 0; i < callbacks; ++i)
    {
        render.process (buffer);
        EXPECT_LE (render.processor.getHandOff().getRing().getNumQueued(), HandOff::offlineQueueLimit);
    }

    busyInstance.join();
    // Stops the reader after it has drained the ring, so the totals below are final.
    render.processor.releaseResources();
    EXPECT_EQ (render.processor.getStatus().getDroppedFrames(), 0u);
    EXPECT_FALSE (render.processor.getStatus().hasAnalysisFailed());
    // The extra one is the start-up callback made before the loop.
    EXPECT_EQ (render.processor.getWorker().getFramesAnalysed(), (std::uint64_t) (callbacks + 1) * 1024u);
    EXPECT_DOUBLE_EQ (render.processor.getSnapshot().measuredSeconds, (callbacks + 1) * 1024 / 48000.0);
}

TEST (OfflineHandOff, SevenPointOneRenderBehindABusyReaderDropsNothing)
{
    OfflineRender render (1024, juce::AudioChannelSet::create7point1());
    ASSERT_EQ (render.processor.getAudioCallback().getChannels(), 8);

    // Each channel at its own level, so a channel lost or moved on the way shows.
    auto buffer = testsignals::sine (8, 1024, 48000.0, 1000.0, 1.0f);
    // Channel 0 ends up at -3 dBFS and channel 7 at -24 dBFS. The steps of 3 dB are far wider than
    // the tolerance of 0.01 dB, so two swapped channels cannot pass.
    for (int c = 0; c < 8; ++c)
        buffer.applyGain (c, 0, 1024, juce::Decibels::decibelsToGain (-3.0f * (float) (c + 1)));

    constexpr int callbacks = 2 * HandOff::offlineQueueLimit;
    {
        // Another instance holds the engine for a while, so the reader falls behind.
        std::thread busyInstance ([] { const std::lock_guard<std::mutex> engineBusy (engineMutex); juce::Thread::sleep (200); });
        for (int i = 0; i < callbacks; ++i)
            render.process (buffer);
        busyInstance.join();
    }

    render.processor.releaseResources();
    EXPECT_EQ (render.processor.getStatus().getDroppedFrames(), 0u);
    EXPECT_FALSE (render.processor.getStatus().hasAnalysisFailed());
    EXPECT_EQ (render.processor.getWorker().getFramesAnalysed(), (std::uint64_t) callbacks * 1024u);

    const auto readings = render.processor.getSnapshot();
    for (int c = 0; c < 8; ++c)
        EXPECT_NEAR (readings.samplePeakDbfs[c], -3.0f * (float) (c + 1), 0.01f) << c;
}

TEST (OfflineHandOff, ReaderWithoutProgressFor5000MsFailsTheAnalysis)
{
    OfflineRender render (1024);
    auto buffer = testsignals::sine (2, 1024, 48000.0, 1000.0, 0.5f);
    render.process (buffer); // the reader is past its start-up
    // With the first callback fully analysed the queue starts out empty, so the number of
    // callbacks needed to fill it is known.
    ASSERT_TRUE (render.waitForEveryFlush());

    double waitedMs = 0.0;
    {
        // Another instance holding the engine keeps this reader from making
        // progress; the callback waits once its queue is full.
        const std::lock_guard<std::mutex> engineBusy (engineMutex);
        const double start = juce::Time::getMillisecondCounterHiRes();
        // Runs one callback more than the limit: the earlier ones fill the queue, and the last
        // finds it full and waits until the time-out.
        for (int i = 0; i <= HandOff::offlineQueueLimit; ++i)
            render.process (buffer);
        waitedMs = juce::Time::getMillisecondCounterHiRes() - start;
    }

    EXPECT_TRUE (render.processor.getStatus().hasAnalysisFailed());
    EXPECT_GT (waitedMs, HandOff::stallTimeoutMs);
    EXPECT_FALSE (render.processor.getHandOff().isOfflineWaiting());

    // A failed analysis answers later callbacks at once, without waiting again.
    const double start = juce::Time::getMillisecondCounterHiRes();
    // As many callbacks as before, enough to fill the queue and wait again if the failure were
    // forgotten.
    for (int i = 0; i <= HandOff::offlineQueueLimit; ++i)
        render.process (buffer);
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, HandOff::stallTimeoutMs);
    render.processor.releaseResources();
}
