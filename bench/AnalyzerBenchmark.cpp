// The analyzer against libebur128 fed the same audio directly: ten minutes of
// 48 kHz stereo noise, the engine in the same 10 ms pieces the analyzer feeds it.
//
// The paired benchmark runs both one after the other in every iteration and
// reports their processor times and the analyzer's time as a share of the
// engine's, so that the machine's load affects both alike.

#include "BenchmarkProgramme.h"
#include "analysis/LoudnessAnalyzer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

using BenchmarkProgramme::cpuSecondsOf;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int channels = 2;
    constexpr std::int64_t framesPerMinute = 60 * 48000;
    constexpr std::int64_t noiseFrames = 10 * 48000;  // ten seconds, repeated
    constexpr std::int64_t tenMilliseconds = 480;
    constexpr std::int64_t stepFrames = 4800;          // 100 ms
    constexpr std::int64_t blockFrames = 1024;         // the analysis thread's largest piece

    const std::vector<float>& noise()
    {
        static const std::vector<float> frames = []
        {
            std::mt19937 random (1770);
            std::normal_distribution<float> gaussian (0.0f, 0.1f);
            std::vector<float> f ((size_t) (noiseFrames * channels));
            std::generate (f.begin(), f.end(), [&] { return gaussian (random); });
            return f;
        }();

        return frames;
    }

    /** Calls feed (pointer, count) for consecutive pieces of at most pieceFrames
        that never cross a multiple of stepFrames, over minutes of noise. */
    template <typename Feed>
    void forEachPiece (std::int64_t minutes, std::int64_t pieceFrames, Feed&& feed)
    {
        const auto totalFrames = minutes * framesPerMinute;
        const auto& frames = noise();

        for (std::int64_t position = 0; position < totalFrames;)
        {
            const auto offset = position % noiseFrames;
            const auto toStep = stepFrames - position % stepFrames;
            const auto count = std::min ({ pieceFrames, toStep, noiseFrames - offset });
            feed (frames.data() + offset * channels, count, position + count);
            position += count;
        }
    }

    void feedEngineDirectly (std::int64_t minutes)
    {
        auto* state = ebur128_init (channels, (unsigned long) sampleRate, 127);

        forEachPiece (minutes, tenMilliseconds, [state] (const float* frames, std::int64_t count, std::int64_t)
        {
            ebur128_add_frames_float (state, frames, (size_t) count);
        });

        ebur128_destroy (&state);
    }

    /** As the analysis thread does: blocks of up to 1024 frames cut at every
        100 ms step, each step closed by a committing measurement. */
    void feedAnalyzer (std::int64_t minutes)
    {
        LoudnessAnalyzer analyzer;
        MeterSnapshot record;
        analyzer.prepare (sampleRate, channels);

        forEachPiece (minutes, blockFrames, [&] (const float* frames, std::int64_t count, std::int64_t fed)
        {
            analyzer.addFrames (frames, (int) count);

            if (fed % stepFrames == 0)
                analyzer.measure (record, true);
        });

        benchmark::DoNotOptimize (record);
        analyzer.release();
    }

}

// The minutes of audio are the argument: one minute for counting instructions.
static void engineFedDirectly (benchmark::State& state)
{
    for (auto _ : state)
        feedEngineDirectly (state.range (0));
}

static void analyzer (benchmark::State& state)
{
    for (auto _ : state)
        feedAnalyzer (state.range (0));
}

static void analyzerOverEngine (benchmark::State& state)
{
    double engineSeconds = 0.0;
    double analyzerSeconds = 0.0;

    for (auto _ : state)
    {
        engineSeconds += cpuSecondsOf ([] { feedEngineDirectly (10); });
        analyzerSeconds += cpuSecondsOf ([] { feedAnalyzer (10); });
    }

    const auto runs = (double) state.iterations();
    state.counters["engine_ms"] = 1000.0 * engineSeconds / runs;
    state.counters["analyzer_ms"] = 1000.0 * analyzerSeconds / runs;
    state.counters["analyzer_per_engine"] = analyzerSeconds / engineSeconds;
}

BENCHMARK (engineFedDirectly)->Arg (10)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (analyzer)->Arg (10)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (analyzerOverEngine)->Unit (benchmark::kMillisecond)->Iterations (5);

BENCHMARK_MAIN();
