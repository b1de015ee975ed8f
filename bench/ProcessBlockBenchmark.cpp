// The real-time audio callback against a plain copy of the same samples.
//
// The callback's cost is copying the host block into the ring. To time that
// path and not the full-ring shortcut, no analysis thread runs: each iteration
// takes the queued block straight back out of the ring (two fifo operations,
// counted against the callback). The plain copy moves the same 512 stereo
// frames into a preallocated buffer with memcpy.

#include "processor/ZEVOLoudnessProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
    constexpr int blockFrames = 512;
    constexpr int channels = 2;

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
            for (int c = 0; c < channels; ++c)
                std::memcpy (destination.data() + c * blockFrames, block.getReadPointer (c), sizeof (float) * blockFrames);
            benchmark::DoNotOptimize (destination.data());
            benchmark::ClobberMemory();
        }

        state.SetBytesProcessed (state.iterations() * channels * blockFrames * (int64_t) sizeof (float));
    }

    void realtimeProcessBlock (benchmark::State& state)
    {
        ZEVOLoudnessProcessor processor;
        processor.numChannels = channels;
        processor.analysisActive = true;
        auto block = makeBlock();
        juce::MidiBuffer midi;

        for (auto _ : state)
        {
            processor.processBlock (block, midi);
            if (processor.ring.prepareToRead() >= 0)
                processor.ring.finishedRead();
            benchmark::ClobberMemory();
        }

        state.SetBytesProcessed (state.iterations() * channels * blockFrames * (int64_t) sizeof (float));
        if (processor.droppedFrames != 0)
            state.SkipWithError ("frames were dropped: the copy path was not timed");
    }
}

BENCHMARK (plainCopy);
BENCHMARK (realtimeProcessBlock);

BENCHMARK_MAIN();
