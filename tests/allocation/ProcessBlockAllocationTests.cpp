// Counts every heap allocation made on the calling thread while a scope is armed,
// by replacing the global allocation functions of this test program.
#include "TestPlayHead.h"
#include "TestSignals.h"
#include "analysis/LoudnessAnalyzer.h"
#include "processor/ZEVOLoudnessProcessor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace
{
    // Each thread has its own flag and count, so what the analysis thread allocates is not held
    // against the callback. Both start from constants, so reading them inside operator new needs
    // no allocation.
    thread_local bool countingAllocations = false;
    thread_local int allocationsCounted = 0;

    void* allocate (std::size_t size)
    {
        if (countingAllocations)
            ++allocationsCounted;

        // malloc may return null for zero bytes, but operator new has to return a valid pointer,
        // so at least one byte is requested.
        if (void* memory = std::malloc (size == 0 ? 1 : size))
            return memory;
        throw std::bad_alloc();
    }

    void* allocateAligned (std::size_t size, std::align_val_t alignment)
    {
        if (countingAllocations)
            ++allocationsCounted;

        const auto align = (std::size_t) alignment;
        // aligned_alloc expects a size that is a multiple of the alignment, so the size is rounded
        // up: 100 bytes aligned to 64 become (100 + 63) / 64 * 64 = 128.
        if (void* memory = std::aligned_alloc (align, (size + align - 1) / align * align))
            return memory;
        throw std::bad_alloc();
    }

    /** Counts the allocations of this thread during its lifetime. */
    struct AllocationCounter
    {
        // Clears the count before arming. Scopes must not be nested: an inner one would reset the
        // outer count and disarm it on leaving.
        AllocationCounter() { allocationsCounted = 0; countingAllocations = true; }
        ~AllocationCounter() { countingAllocations = false; }
        int count() const { return allocationsCounted; }
    };
}

// These have to stand outside the namespace to replace the global operators for the whole program,
// JUCE included.
void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
// The nothrow forms report failure as null, so the bad_alloc thrown by the helper is caught here.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
// Memory from malloc and from aligned_alloc is both released with free, so all the forms of delete
// can be alike.
void operator delete (void* memory) noexcept { std::free (memory); }
void operator delete[] (void* memory) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete (void* memory, std::align_val_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::align_val_t) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t, std::align_val_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t, std::align_val_t) noexcept { std::free (memory); }

TEST (RealtimeAllocation, CounterSeesAllocationsOfThisThread)
{
    // Proves that the replaced operators are in use; without this, a count of zero in the next
    // test would say nothing.
    AllocationCounter counter;
    auto* probe = new juce::String ("a string long enough to need the heap");
    delete probe;
    EXPECT_GE (counter.count(), 1);
}

TEST (RealtimeAllocation, RealtimeCallbackAllocatesNothingOnAnyPath)
{
    // Layouts of 2, 8, 12 and 16 channels.
    for (const auto& layout : { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::create7point1(),
                                juce::AudioChannelSet::create7point1point4(), juce::AudioChannelSet::create9point1point6() })
    {
        SCOPED_TRACE (layout.getDescription());
        ZEVOLoudnessProcessor processor;
        processor.setChannelLayoutOfBus (true, 0, layout);
        processor.setChannelLayoutOfBus (false, 0, layout);
        ASSERT_EQ (processor.getChannelLayoutOfBus (true, 0), layout);
        processor.prepareToPlay (48000.0, 2048);
        // The signals, the MIDI buffer and the play head are made before counting starts, since
        // building them may allocate.
        auto block = testsignals::sine (layout.size(), 512, 48000.0, 1000.0, 0.5f);
        auto large = testsignals::sine (layout.size(), 2048, 48000.0, 1000.0, 0.5f);
        juce::MidiBuffer midi;
        TestPlayHead playHead;

        {
            AllocationCounter counter;

            // Flowing: the reader drains what the callback queues.
            for (int i = 0; i < 200; ++i)
                processor.processBlock (i % 4 == 0 ? large : block, midi);

            // Full ring: the reader is held up in the engine while the ring overflows.
            {
                // The worker needs this mutex to analyse, so holding it stops the draining while
                // the callback keeps queueing. The inner scope lets go of it before the next path.
                const std::lock_guard<std::mutex> engineBusy (engineMutex);
                // 1100 blocks of 2048 frames are 2252800 frames, about 47 s of audio. The
                // dropped-frame check at the end confirms that this was more than the ring holds.
                for (int i = 0; i < 1100; ++i)
                    processor.processBlock (large, midi);
            }

            // Paused.
            processor.getStatus().setPaused (true);
            processor.processBlock (block, midi);
            processor.getStatus().setPaused (false);

            // Following a transport: play starts, and stopped audio held out of the measurement.
            processor.getSettings().setMeasureOnlyWhilePlaying (true);
            processor.setPlayHead (&playHead);
            for (int i = 0; i < 8; ++i)
            {
                // Even rounds play and odd ones stand still, so starting and stopping are each
                // passed through four times.
                playHead.setPlaying (i % 2 == 0);
                processor.processBlock (block, midi);
            }
            // The play head is declared after the processor and so destroyed first; detaching it
            // leaves no dangling pointer behind.
            processor.setPlayHead (nullptr);

            EXPECT_EQ (counter.count(), 0);
        }

        EXPECT_GT (processor.getStatus().getDroppedFrames(), 0u) << "the full-ring path was taken";
        processor.releaseResources();
    }
}
