// Cost of one full paint of the meter window, the work done on every 30 Hz
// refresh. Build and run on purpose:
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEVO_BUILD_BENCHMARKS=ON
//   ninja -C build-bench zevo_paint_benchmark && build-bench/bench/zevo_paint_benchmark
// The real-time column includes waiting for a busy machine; the CPU column is the paint itself.

#include "editor/MeterPainter.h"
#include "editor/MeterPalette.h"
#include "processor/ZEVOLoudnessProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cmath>

namespace
{
/** A full minute of varied history whose momentary points fill every bin of the distribution. */
void fillHistory (ZEVOLoudnessProcessor& processor)
{
    constexpr int bins = 120;

    for (size_t i = 0; i < ZEVOLoudnessProcessor::historyLength; ++i)
    {
        const auto t = (float) i * 0.1f;
        processor.momentaryHistory[i] = -60.0f + 0.5f * (float) ((i * 7) % bins) + 0.25f;
        processor.shortTermHistory[i] = -16.0f + 6.0f * std::sin (t * 0.5f);
    }

    processor.historyCount = 2 * ZEVOLoudnessProcessor::historyLength;
}

MeterSnapshot loudReadings()
{
    MeterSnapshot readings;
    readings.momentaryLufs = -10.0f;
    readings.shortTermLufs = -13.5f;
    readings.integratedLufs = -15.2f;
    readings.loudnessRangeLu = 6.4f;
    readings.truePeakMaxDbtp = -0.4f;
    readings.maxMomentaryLufs = -8.1f;
    readings.maxShortTermLufs = -11.7f;
    readings.samplePeakDbfs[0] = 0.0f;
    readings.samplePeakDbfs[1] = -3.2f;
    readings.rmsDbfs[0] = -14.0f;
    readings.rmsDbfs[1] = -16.0f;
    readings.measuredSeconds = 125.0;
    readings.valid = true;
    return readings;
}

void paintWholeMeter (benchmark::State& state)
{
    const auto width = (int) state.range (0);
    const auto height = juce::roundToInt (width * 680.0 / 1040.0);

    ZEVOLoudnessProcessor processor;
    fillHistory (processor);

    juce::Image background (juce::Image::RGB, 1040, 680, true);
    background.clear (background.getBounds(), MeterPalette::background);

    const auto readings = loudReadings();
    const float barLevelDb[2] { -2.0f, -5.0f };
    juce::Image window (juce::Image::ARGB, width, height, true);

    for (auto _ : state)
    {
        juce::Graphics g (window);
        paintMeter (g, { processor, background, readings, barLevelDb, 60 }, width, height);
    }
}
} // namespace

BENCHMARK (paintWholeMeter)
    ->Arg (1040)
    ->Arg (1560)
    ->Unit (benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions (15)
    ->ReportAggregatesOnly (true);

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
