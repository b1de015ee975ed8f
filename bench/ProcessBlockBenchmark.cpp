// The real-time audio callback against a plain copy of the same samples.
//
// The callback's cost is copying the host block into the ring. To time that
// path and not the full-ring shortcut, no analysis thread runs: one iteration
// is 1000 callbacks into an empty ring, which is emptied again between
// iterations with the timer stopped. The plain copies move the same 512 stereo
// frames with memcpy, 1000 times per iteration: into one buffer that stays in
// the cache, and into the next of 1024 buffers as large as the ring's blocks,
// which is the memory the callback writes to. The callback is timed without a
// play head (argument 0) and following a host that plays (argument 1).

#include "../tests/support/TestPlayHead.h"
#include "processor/ZEVOLoudnessProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
    constexpr int blockFrames = 512;
    constexpr int channels = 2;
    constexpr int callsPerIteration = 1000;

    juce::AudioBuffer<float> makeBlock()
    {
        juce::AudioBuffer<float> block (channels, blockFrames);
        for (int c = 0; c < channels; ++c)
            for (int f = 0; f < blockFrames; ++f)
                block.setSample (c, f, 0.5f * (float) std::sin (0.0654 * f + c));
        return block;
    }

    void plainCopy (benchmark::State& state)
    {
        const auto block = makeBlock();
        std::vector<float> destination ((size_t) (channels * blockFrames));

        for (auto _ : state)
        {
            for (int call = 0; call < callsPerIteration; ++call)
            {
                for (int c = 0; c < channels; ++c)
                    std::memcpy (destination.data() + c * blockFrames, block.getReadPointer (c), sizeof (float) * blockFrames);
                benchmark::DoNotOptimize (destination.data());
                benchmark::ClobberMemory();
            }
        }
    }

    void plainCopyIntoRotatingBlocks (benchmark::State& state)
    {
        const auto block = makeBlock();
        std::vector<AudioBlock> blocks (AudioBlockRing::capacity);
        size_t next = 0;

        for (auto _ : state)
        {
            for (int call = 0; call < callsPerIteration; ++call)
            {
                auto* destination = blocks[next].samples;
                next = (next + 1) % blocks.size();
                for (int c = 0; c < channels; ++c)
                    std::memcpy (destination + c * blockFrames, block.getReadPointer (c), sizeof (float) * blockFrames);
                benchmark::DoNotOptimize (destination);
                benchmark::ClobberMemory();
            }
        }
    }

    void realtimeProcessBlock (benchmark::State& state)
    {
        ZEVOLoudnessProcessor processor;
        processor.numChannels = channels;
        processor.analysisActive = true;
        TestPlayHead playingHost;
        playingHost.setPlaying (true);
        processor.setPlayHead (state.range (0) != 0 ? &playingHost : nullptr);
        auto block = makeBlock();
        juce::MidiBuffer midi;

        for (auto _ : state)
        {
            state.PauseTiming();
            processor.ring.reset();
            state.ResumeTiming();

            for (int call = 0; call < callsPerIteration; ++call)
                processor.processBlock (block, midi);
            benchmark::ClobberMemory();
        }
        if (processor.droppedFrames != 0)
            state.SkipWithError ("frames were dropped: the copy path was not timed");
    }
}

BENCHMARK (plainCopy);
BENCHMARK (plainCopyIntoRotatingBlocks);
BENCHMARK (realtimeProcessBlock)->Arg (0)->Arg (1);

BENCHMARK_MAIN();
