// zevo-measure's work (OfflineMeasurement, as the tool runs it, with 512-frame
// host blocks and with its default, the largest it allows) against libebur128
// fed the same audio directly.
//
// The audio is ten minutes of 48 kHz stereo noise with a slowly changing level,
// written once as a 16-bit WAV file. Each iteration first feeds the decoded
// audio to a libebur128 state in the same mode the meter uses and reads the
// same final values, then measures the file with the tool's code; the counters
// give the wall and CPU times of both (the tool's over all its threads) and
// their ratios.
// Running both in one iteration lets the machine's load affect them alike.

#include "BenchmarkProgramme.h"
#include "measuring/OfflineMeasurement.h"

#include <benchmark/benchmark.h>
#include <ebur128.h>

#include <chrono>
#include <ctime>
#include <vector>

namespace
{
    using namespace BenchmarkProgramme;

    constexpr int engineBlock = 512;

    /** The programme file, written on first use and deleted when the program ends. */
    struct ProgrammeFile
    {
        ProgrammeFile();
        ~ProgrammeFile() { file.deleteFile(); }
        juce::File file;
    };

    juce::File writeProgramme (const juce::AudioBuffer<float>& audio)
    {
        const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("zevo-bench-10min.wav");
        file.deleteFile();
        juce::WavAudioFormat wav;
        auto stream = std::make_unique<juce::FileOutputStream> (file);
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, channels, 16, {}, 0));
        stream.release();
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        return file;
    }

    ProgrammeFile::ProgrammeFile() : file (writeProgramme (makeNoise())) {}

    /** The file's audio as the engine gets it: decoded and interleaved. */
    std::vector<float> decodeInterleaved (const juce::File& file)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        juce::AudioBuffer<float> audio (channels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);

        std::vector<float> interleaved ((size_t) audio.getNumSamples() * channels);
        for (int f = 0; f < audio.getNumSamples(); ++f)
            for (int c = 0; c < channels; ++c)
                interleaved[(size_t) (f * channels + c)] = audio.getSample (c, f);
        return interleaved;
    }

    double engineDirect (const std::vector<float>& interleaved)
    {
        const int mode = EBUR128_MODE_M | EBUR128_MODE_S | EBUR128_MODE_I | EBUR128_MODE_LRA
                         | EBUR128_MODE_SAMPLE_PEAK | EBUR128_MODE_TRUE_PEAK | EBUR128_MODE_HISTOGRAM;
        auto* state = ebur128_init (channels, (unsigned long) sampleRate, mode);
        const auto frames = interleaved.size() / channels;

        for (size_t f = 0; f < frames; f += engineBlock)
            ebur128_add_frames_float (state, interleaved.data() + f * channels, std::min<size_t> (engineBlock, frames - f));

        double integrated = 0, range = 0, peak = 0, value = 0;
        ebur128_loudness_global (state, &integrated);
        ebur128_loudness_range (state, &range);
        for (unsigned c = 0; c < channels; ++c)
            ebur128_true_peak (state, c, &value), peak = std::max (peak, value);
        ebur128_loudness_momentary (state, &value);
        ebur128_loudness_shortterm (state, &value);
        ebur128_destroy (&state);
        return integrated + range + peak;
    }

    double secondsSince (std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }

    void toolAgainstEngine (benchmark::State& state)
    {
        static const ProgrammeFile programme;
        const auto& file = programme.file;
        const auto interleaved = decodeInterleaved (file);
        const OfflineMeasurement measurement ((int) state.range (0));
        double engineSeconds = 0, engineCpuSeconds = 0, toolSeconds = 0, toolCpuSeconds = 0;

        for (auto _ : state)
        {
            auto start = std::chrono::steady_clock::now();
            auto cpuStart = std::clock();
            benchmark::DoNotOptimize (engineDirect (interleaved));
            engineCpuSeconds += (double) (std::clock() - cpuStart) / CLOCKS_PER_SEC;
            engineSeconds += secondsSince (start);

            start = std::chrono::steady_clock::now();
            cpuStart = std::clock();
            const auto result = measurement.measureFile (file);
            toolCpuSeconds += (double) (std::clock() - cpuStart) / CLOCKS_PER_SEC;
            toolSeconds += secondsSince (start);

            if (result.outcome != MeasurementResult::Outcome::measured || result.droppedFrames != 0)
                state.SkipWithError ("the file was not measured completely");
        }

        const auto n = (double) state.iterations();
        state.counters["engine_s"] = engineSeconds / n;
        state.counters["engine_cpu_s"] = engineCpuSeconds / n;
        state.counters["tool_s"] = toolSeconds / n;
        state.counters["tool_cpu_s"] = toolCpuSeconds / n;
        state.counters["tool_per_engine"] = toolSeconds / engineSeconds;
        state.counters["tool_cpu_per_engine_cpu"] = toolCpuSeconds / engineCpuSeconds;
    }
}

BENCHMARK (toolAgainstEngine)->Arg (512)->Arg (65536)->Iterations (2)->Unit (benchmark::kSecond)->UseRealTime();

BENCHMARK_MAIN();
