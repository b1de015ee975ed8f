// What the open meter window costs the host's message thread: the built VST3
// bundle is loaded through JUCE's VST3 hosting, its editor opened in a real
// window at 1560 x 1020, and audio fed at real-time pace from another thread.
// Prints the message thread's CPU time as a share of the wall time, during
// playback, at rest (audio stopped, the level bars fallen) and, for comparison,
// with the window closed. Needs an X server:
//   ninja -C build-bench zevo_window_refresh_cost
//   xvfb-run -a -s "-screen 0 1920x1200x24" build-bench/bench/zevo_window_refresh_cost

#include "PluginBundle.h"
#include "QuietXErrors.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <sys/resource.h>
#include <thread>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int windowWidth = 1560;

double messageThreadCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    return (double) usage.ru_utime.tv_sec + (double) usage.ru_stime.tv_sec
         + ((double) usage.ru_utime.tv_usec + (double) usage.ru_stime.tv_usec) * 1.0e-6;
}

/** Calls processBlock at the pace a host's audio thread would, with programme that keeps every reading moving. */
class RealTimeAudio
{
public:
    explicit RealTimeAudio (juce::AudioProcessor& processorToDrive)
        : processor (processorToDrive), thread ([this] { run(); })
    {
    }

    ~RealTimeAudio()
    {
        running = false;
        thread.join();
    }

private:
    juce::AudioProcessor& processor;
    std::atomic<bool> running { true };
    std::thread thread;

    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        const auto blockDuration = std::chrono::duration<double> (blockSize / sampleRate);
        auto due = std::chrono::steady_clock::now();
        double phase = 0.0;

        for (long long frame = 0; running; frame += blockSize)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                // A 440 Hz tone whose level swells over eight seconds.
                const auto t = (double) (frame + i) / sampleRate;
                const auto level = 0.05 + 0.4 * (0.5 + 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * t / 8.0));
                const auto sample = (float) (level * std::sin (phase));
                phase += 2.0 * juce::MathConstants<double>::pi * 440.0 / sampleRate;
                buffer.setSample (0, i, sample);
                buffer.setSample (1, i, 0.7f * sample);
            }

            processor.processBlock (buffer, midi);
            due += std::chrono::duration_cast<std::chrono::steady_clock::duration> (blockDuration);
            std::this_thread::sleep_until (due);
        }
    }
};

/** Runs the message loop for a while; returns the message thread's CPU time as a share of the wall time. */
double messageThreadShare (int milliseconds)
{
    const auto cpuStart = messageThreadCpuSeconds();
    const auto wallStart = juce::Time::getMillisecondCounterHiRes();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    const auto wallSeconds = (juce::Time::getMillisecondCounterHiRes() - wallStart) * 1.0e-3;
    return (messageThreadCpuSeconds() - cpuStart) / wallSeconds;
}

int measure()
{
    auto plugin = PluginBundle::instantiate (PluginBundle::Format::vst3, sampleRate, blockSize);

    if (plugin == nullptr)
    {
        std::fprintf (stderr, "cannot load %s\n", PluginBundle::file (PluginBundle::Format::vst3).getFullPathName().toRawUTF8());
        return 1;
    }

    if (auto settings = PluginBundle::settingsOf (*plugin))
    {
        settings->setAttribute ("editorWidth", windowWidth);
        PluginBundle::restoreSettings (*plugin, *settings);
    }

    plugin->setPlayConfigDetails (2, 2, sampleRate, blockSize);
    plugin->prepareToPlay (sampleRate, blockSize);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    editor->setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (500);

    std::printf ("window %d x %d\n", editor->getWidth(), editor->getHeight());

    double playing = 0.0;
    {
        RealTimeAudio audio (*plugin);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1000);
        playing = messageThreadShare (10000);
    }

    // The bars fall from full scale to below the bottom of their scale in about three seconds.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (4000);
    const auto resting = messageThreadShare (3000);

    plugin->editorBeingDeleted (editor.get());
    editor.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (500);
    const auto closed = messageThreadShare (3000);

    std::printf ("message thread during playback (10 s): %5.1f %% of the wall time\n", 100.0 * playing);
    std::printf ("message thread at rest (3 s):          %5.1f %% of the wall time\n", 100.0 * resting);
    std::printf ("message thread, window closed (3 s):   %5.1f %% of the wall time\n", 100.0 * closed);

    plugin->releaseResources();
    return 0;
}
} // namespace

int main()
{
    ignoreXErrors();
    juce::ScopedJuceInitialiser_GUI juce;
    return measure();
}
