// A host's offline bounce through the plug-in against libebur128 fed the same
// audio directly.
//
// Ten minutes of 48 kHz stereo noise with a slowly changing level, held in
// memory as a host holds it (one buffer per channel). Each iteration first
// feeds the audio, interleaved, to a libebur128 state in the meter's mode in
// pieces of the callback size and reads the final values; then it drives a
// processor the way a host renders offline: setNonRealtime (true),
// prepareToPlay, one processBlock per callback, releaseResources. The CPU time
// is the process's, so the analysis thread counts too.
//
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEVO_BUILD_BENCHMARKS=ON -DZEVO_BUILD_TESTS=OFF
//   cmake --build build-bench --target zevo_bounce_bench
//   build-bench/bench/zevo_bounce_bench --benchmark_filter=bounceAgainstEngine
//
// bounceOnly bounces one minute and nothing else, for a profile:
//
//   valgrind --tool=callgrind build-bench/bench/zevo_bounce_bench --benchmark_filter=bounceOnly
//
// Running both in one iteration lets the machine's load affect them alike.

#include "BenchmarkProgramme.h"
#include "processor/ZEVOLoudnessProcessor.h"

#include <benchmark/benchmark.h>
#include <ebur128.h>

#include <algorithm>
#include <vector>

namespace
{
    using namespace BenchmarkProgramme;

    const juce::AudioBuffer<float>& programme()
    {
        static const auto audio = makeNoise();
        return audio;
    }

    const std::vector<float>& interleavedProgramme()
    {
        static const std::vector<float> frames = []
        {
            const auto& audio = programme();
            std::vector<float> f ((size_t) totalFrames * channels);
            for (int i = 0; i < totalFrames; ++i)
                for (int c = 0; c < channels; ++c)
                    f[(size_t) (i * channels + c)] = audio.getSample (c, i);
            return f;
        }();

        return frames;
    }

    double engineDirect (int callbackFrames)
    {
        auto* state = ebur128_init (channels, (unsigned long) sampleRate, 127);
        const auto& frames = interleavedProgramme();

        for (int f = 0; f < totalFrames; f += callbackFrames)
            ebur128_add_frames_float (state, frames.data() + (size_t) f * channels,
                                      (size_t) std::min (callbackFrames, totalFrames - f));

        double integrated = 0, range = 0, peak = 0, value = 0;
        ebur128_loudness_global (state, &integrated);
        ebur128_loudness_range (state, &range);
        for (unsigned c = 0; c < channels; ++c)
            ebur128_true_peak (state, c, &value), peak = std::max (peak, value);
        ebur128_destroy (&state);
        return integrated + range + peak;
    }

    /** True when every frame was measured. */
    bool bounce (int callbackFrames, int framesToBounce = totalFrames)
    {
        const auto& audio = programme();
        ZEVOLoudnessProcessor processor;
        processor.setPlayConfigDetails (channels, channels, sampleRate, callbackFrames);
        processor.setNonRealtime (true);
        processor.prepareToPlay (sampleRate, callbackFrames);

        juce::AudioBuffer<float> buffer (channels, callbackFrames);
        juce::MidiBuffer midi;

        for (int f = 0; f < framesToBounce; f += callbackFrames)
        {
            const int n = std::min (callbackFrames, framesToBounce - f);
            buffer.setSize (channels, n, false, false, true);
            for (int c = 0; c < channels; ++c)
                buffer.copyFrom (c, 0, audio, c, f, n);
            processor.processBlock (buffer, midi);
        }

        processor.releaseResources();
        return processor.getWorker().getFramesAnalysed() == (std::uint64_t) framesToBounce && processor.getStatus().getDroppedFrames() == 0
               && ! processor.getStatus().hasAnalysisFailed();
    }

}

static void bounceAgainstEngine (benchmark::State& state)
{
    const int callbackFrames = (int) state.range (0);
    programme();
    interleavedProgramme();
    double engineSeconds = 0.0;
    double bounceSeconds = 0.0;

    for (auto _ : state)
    {
        engineSeconds += cpuSecondsOf ([&] { benchmark::DoNotOptimize (engineDirect (callbackFrames)); });

        bool complete = false;
        bounceSeconds += cpuSecondsOf ([&] { complete = bounce (callbackFrames); });

        if (! complete)
            state.SkipWithError ("the bounce was not measured completely");
    }

    const auto runs = (double) state.iterations();
    state.counters["engine_cpu_s"] = engineSeconds / runs;
    state.counters["bounce_cpu_s"] = bounceSeconds / runs;
    state.counters["bounce_per_engine"] = bounceSeconds / engineSeconds;
}

static void bounceOnly (benchmark::State& state)
{
    programme();

    for (auto _ : state)
        if (! bounce ((int) state.range (0), 60 * 48000))
            state.SkipWithError ("the bounce was not measured completely");
}

BENCHMARK (bounceAgainstEngine)->Arg (512)->Iterations (3)->Unit (benchmark::kSecond)->UseRealTime();
BENCHMARK (bounceOnly)->Arg (512)->Iterations (1)->Unit (benchmark::kSecond);

BENCHMARK_MAIN();
