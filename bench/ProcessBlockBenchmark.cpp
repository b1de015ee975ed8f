// The real-time audio callback against a plain copy of the same samples.
//
// The callback's cost is copying the host block into the ring. To time that
// path and not the full-ring shortcut, no analysis thread runs: one iteration
// is 1000 callbacks into an empty ring, which is emptied again between
// iterations with the timer stopped. The plain copies move the same 512
// frames with memcpy, 1000 times per iteration: into one buffer that stays in
// the cache, and into the next of the ring's blocks in a store as large as the
// ring's, which is the memory the callback writes to. Each runs for stereo and
// for 7.1 (the first argument is the channel count): divide by it for the cost
// per channel. The callback is timed without a play head (second argument 0)
// and following a host that plays (1).

#include "../tests/support/TestPlayHead.h"
#include "processor/ZEVOLoudnessProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
    constexpr int blockFrames = 512;
    constexpr int callsPerIteration = 1000;

    juce::AudioBuffer<float> makeBlock (int channels)
    {
        juce::AudioBuffer<float> block (channels, blockFrames);
        for (int c = 0; c < channels; ++c)
            for (int f = 0; f < blockFrames; ++f)
                block.setSample (c, f, 0.5f * (float) std::sin (0.0654 * f + c));
        return block;
    }

    void plainCopy (benchmark::State& state)
    {
        const auto channels = (int) state.range (0);
        const auto block = makeBlock (channels);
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
        const auto channels = (int) state.range (0);
        const auto block = makeBlock (channels);
        const auto blockSamples = (size_t) (AudioBlock::maxFrames * channels);
        std::vector<float> store (AudioBlockRing::samplesFor (channels));
        const auto blocks = store.size() / blockSamples;
        size_t next = 0;

        for (auto _ : state)
        {
            for (int call = 0; call < callsPerIteration; ++call)
            {
                auto* destination = store.data() + next * blockSamples;
                next = (next + 1) % blocks;
                for (int c = 0; c < channels; ++c)
                    std::memcpy (destination + c * blockFrames, block.getReadPointer (c), sizeof (float) * blockFrames);
                benchmark::DoNotOptimize (destination);
                benchmark::ClobberMemory();
            }
        }
    }

    void realtimeProcessBlock (benchmark::State& state)
    {
        const auto channels = (int) state.range (0);
        ZEVOLoudnessProcessor processor;
        processor.getAudioCallback().prepare (channels);
        processor.getHandOff().getRing().setChannels (channels);
        processor.getHandOff().setActive (true);
        TestPlayHead playingHost;
        playingHost.setPlaying (true);
        processor.setPlayHead (state.range (1) != 0 ? &playingHost : nullptr);
        auto block = makeBlock (channels);
        juce::MidiBuffer midi;

        // A 7.1 ring holds fewer blocks than a stereo one: as many callbacks as fit.
        const auto calls = std::min (callsPerIteration, processor.getHandOff().getRing().getCapacity() - 1);

        for (auto _ : state)
        {
            state.PauseTiming();
            processor.getHandOff().getRing().reset();
            state.ResumeTiming();

            for (int call = 0; call < calls; ++call)
                processor.processBlock (block, midi);
            benchmark::ClobberMemory();
        }

        state.counters["ns_per_channel_per_callback"] = benchmark::Counter ((double) (state.iterations() * calls * channels),
                                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        if (processor.getStatus().getDroppedFrames() != 0)
            state.SkipWithError ("frames were dropped: the copy path was not timed");
    }
}

BENCHMARK (plainCopy)->Arg (2)->Arg (8);
BENCHMARK (plainCopyIntoRotatingBlocks)->Arg (2)->Arg (8);
BENCHMARK (realtimeProcessBlock)->Args ({ 2, 0 })->Args ({ 8, 0 })->Args ({ 2, 1 });

BENCHMARK_MAIN();
