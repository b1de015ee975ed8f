// What the meter window costs the host's message thread, at each window size:
//   playbackRefresh  one 30 Hz refresh while audio plays: the refresh itself and
//                    the paint of the regions it asked to repaint, as the Linux
//                    peer paints them (one image clipped to the regions); every
//                    reading, both bars, the history and the distribution change;
//                    the momentary loudness sweeps through every bin of the
//                    distribution over the minute, a few dB per point, as
//                    programme material moves;
//   playbackRefreshSawtooth  the same with a momentary line that climbs 60 dB
//                    in 1.7 s and falls back at once, 35 times a minute: no
//                    programme does this, but it is the most a line can cost;
//   fullRepaint      the whole window, as after a resize or a changed setting.
// Build and run on purpose:
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEVO_BUILD_BENCHMARKS=ON -DZEVO_BUILD_TESTS=OFF
//   ninja -C build-bench zevo_paint_benchmark && build-bench/bench/zevo_paint_benchmark
// The CPU column is the work itself; frame_share is that time as a share of the
// 33.3 ms between two refreshes. The real-time column includes waiting for a busy machine.

#include "editor/LoudnessEditor.h"
#include "processor/ZEVOLoudnessProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <ctime>

namespace
{
constexpr double refreshSeconds = 1.0 / 30.0;

double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
}

/** The momentary loudness of history point n; over any minute either shape
    fills every bin of the distribution. */
using MomentaryShape = float (*) (std::uint64_t n);

/** Up from -60 to 0 dB over 30 s and down again, wobbling by up to 3 dB from point to point. */
float sweepingMomentary (std::uint64_t n)
{
    const auto phase = (float) (n % 600) / 300.0f;
    const auto sweep = phase < 1.0f ? phase : 2.0f - phase;
    return -60.0f + 58.5f * sweep + 1.5f * std::sin ((float) n * 1.3f);
}

/** Every bin in turn, 3.5 dB up per point and back down every 17 points. */
float sawtoothMomentary (std::uint64_t n)
{
    constexpr int bins = 120;
    return -60.0f + 0.5f * (float) ((n * 7) % bins) + 0.25f;
}

void appendHistoryPoint (ZEVOLoudnessProcessor& processor, MomentaryShape momentaryAt)
{
    auto& history = processor.getHistory();
    const auto n = history.getCount();
    history.append ({ momentaryAt (n), -16.0f + 6.0f * std::sin ((float) n * 0.05f), MeterSnapshot::negativeInfinity });
}

/** Readings that differ in every field from those of the previous tick. */
MeterSnapshot readingsForTick (int tick)
{
    const auto wobble = (float) (tick % 20) * 0.1f;

    MeterSnapshot readings;
    readings.momentaryLufs = -10.0f - wobble;
    readings.shortTermLufs = -13.5f - wobble;
    readings.integratedLufs = -15.2f - wobble;
    readings.loudnessRangeLu = 6.4f + wobble;
    readings.truePeakMaxDbtp = -0.4f - wobble;
    readings.maxMomentaryLufs = -8.1f - wobble;
    readings.maxShortTermLufs = -11.7f - wobble;
    readings.samplePeakDbfs[0] = -1.0f + wobble;
    readings.samplePeakDbfs[1] = -3.2f + wobble;
    readings.rmsDbfs[0] = -14.0f - wobble;
    readings.rmsDbfs[1] = -16.0f - wobble;

    // A surround window's further channels move as well (a stereo window does not show them).
    for (int c = 2; c < MeterSnapshot::maxChannels; ++c)
    {
        readings.samplePeakDbfs[c] = -4.0f - (float) c + wobble;
        readings.rmsDbfs[c] = -17.0f - (float) c - wobble;
    }
    readings.measuredSeconds = 125.0 + (double) tick;
    readings.valid = true;
    return readings;
}

/** Paints the editor as the Linux peer does: one image, cleared and clipped to the areas. */
void paintAsThePeerDoes (LoudnessEditor& editor, juce::Image& window, const juce::RectangleList<int>& areas)
{
    for (const auto& area : areas)
        window.clear (area);

    juce::LowLevelGraphicsSoftwareRenderer context (window, {}, areas);
    juce::Graphics g (context);
    editor.paintEntireComponent (g, true);
}

void paintWholeWindow (LoudnessEditor& editor, juce::Image& window)
{
    paintAsThePeerDoes (editor, window, editor.getLocalBounds());
}

/** A processor with a full minute of history and an editor on it at the given width. */
struct OpenMeter
{
    OpenMeter (int width, MomentaryShape momentaryShape, const juce::AudioChannelSet& layout = juce::AudioChannelSet::stereo())
        : momentaryAt (momentaryShape)
    {
        processor.setChannelLayoutOfBus (true, 0, layout);
        processor.setChannelLayoutOfBus (false, 0, layout);

        for (size_t i = 0; i < 2 * HistoryRing::length; ++i)
            appendHistoryPoint (processor, momentaryAt);

        processor.getReadings().set (readingsForTick (0));
        processor.getSettings().setEditorWidth (width);
        editor = std::make_unique<LoudnessEditor> (processor, processor);
        window = juce::Image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);

        // The window's first paint, as when it opens.
        paintWholeWindow (*editor, window);
    }

    MomentaryShape momentaryAt;
    ZEVOLoudnessProcessor processor;
    std::unique_ptr<LoudnessEditor> editor;
    juce::Image window;
};

void reportFrameShare (benchmark::State& state, double cpuSeconds)
{
    state.counters["frame_share_%"] = 100.0 * cpuSeconds / (double) state.iterations() / refreshSeconds;
}

/** One refresh during playback and the paint it asks for. Kept out of line so
    that callgrind can count its instructions alone (docs/drawing-cost.md). */
[[gnu::noinline]] void refreshDuringPlayback (OpenMeter& meter, int tick)
{
    meter.processor.getReadings().set (readingsForTick (tick));
    appendHistoryPoint (meter.processor, meter.momentaryAt);

    meter.editor->timerCallback();
    paintAsThePeerDoes (*meter.editor, meter.window, meter.editor->getAreaRepaintedByLastRefresh());
}

void measurePlaybackRefresh (benchmark::State& state, MomentaryShape momentaryAt,
                             const juce::AudioChannelSet& layout = juce::AudioChannelSet::stereo())
{
    OpenMeter meter ((int) state.range (0), momentaryAt, layout);
    int tick = 0;
    const auto cpuStart = threadCpuSeconds();

    for (auto _ : state)
        refreshDuringPlayback (meter, ++tick);

    reportFrameShare (state, threadCpuSeconds() - cpuStart);
}

void playbackRefresh (benchmark::State& state)
{
    measurePlaybackRefresh (state, sweepingMomentary);
}

void playbackRefreshSawtooth (benchmark::State& state)
{
    measurePlaybackRefresh (state, sawtoothMomentary);
}

/** A 7.1 window: eight level rows move on every refresh instead of two. */
void playbackRefreshSevenPointOne (benchmark::State& state)
{
    measurePlaybackRefresh (state, sweepingMomentary, juce::AudioChannelSet::create7point1());
}

/** A 9.1.6 window: sixteen level rows move on every refresh. */
void playbackRefreshNinePointOnePointSix (benchmark::State& state)
{
    measurePlaybackRefresh (state, sweepingMomentary, juce::AudioChannelSet::create9point1point6());
}

void fullRepaint (benchmark::State& state)
{
    OpenMeter meter ((int) state.range (0), sweepingMomentary);
    const auto cpuStart = threadCpuSeconds();

    for (auto _ : state)
        paintWholeWindow (*meter.editor, meter.window);

    reportFrameShare (state, threadCpuSeconds() - cpuStart);
}

void atEveryWindowSize (benchmark::internal::Benchmark* benchmark)
{
    for (const auto width : { 936, 1040, 1200, 1560 })
        benchmark->Arg (width);

    benchmark->Unit (benchmark::kMillisecond)->UseRealTime()->Repetitions (9)->ReportAggregatesOnly (true);
}
} // namespace

BENCHMARK (playbackRefresh)->Apply (atEveryWindowSize);
BENCHMARK (playbackRefreshSawtooth)->Apply (atEveryWindowSize);
BENCHMARK (playbackRefreshSevenPointOne)->Apply (atEveryWindowSize);
BENCHMARK (playbackRefreshNinePointOnePointSix)->Apply (atEveryWindowSize);
BENCHMARK (fullRepaint)->Apply (atEveryWindowSize);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
