// How many stereo 48 kHz meter instances this machine keeps up with in real
// time, against the ceiling set by the one engine lock that all instances share.
//
// Ceiling: one analyzer is fed as fast as it can measure, the way the analysis
// thread feeds it; seconds of audio measured per second of wall time is how many
// real-time streams one core of engine work could carry.
//
// Trial: N instances are prepared for real-time playback and one thread plays
// the part of the host's audio thread, handing each of them a 512-frame block
// every 10.67 ms of wall time. A trial passes when no frame was dropped and the
// queued backlog did not grow over its second half (a growing backlog would
// fill the rings later and drop frames).
//
// Memory: N instances of each layout are prepared; their resident growth
// divided by N is what one more instance of that layout costs.
//
// Usage: zevo_instance_capacity [seconds per trial, default 8]
//        zevo_instance_capacity --memory <channels: 1, 2, 6 or 8, or a bed: 5.1.2, 5.1.4, 7.1.2, 7.1.4, 9.1.6>

#include "analysis/LoudnessAnalyzer.h"
#include "processor/ZEVOLoudnessProcessor.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iostream>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockFrames = 512;
    using Clock = std::chrono::steady_clock;

    juce::AudioBuffer<float> makeBlock (int seed)
    {
        juce::AudioBuffer<float> block (2, blockFrames);
        for (int c = 0; c < 2; ++c)
            for (int f = 0; f < blockFrames; ++f)
                block.setSample (c, f, 0.3f * (float) std::sin (0.05 * f + seed + c));
        return block;
    }

    /** Engine work alone, as the analysis thread does it: 100 ms steps fed in
        pieces of at most one block, a committing measurement after each. */
    double engineStreamsPerCore()
    {
        const int stepFrames = (int) (sampleRate / 10);
        std::vector<float> step ((size_t) stepFrames * 2);
        for (int f = 0; f < stepFrames; ++f)
            for (int c = 0; c < 2; ++c)
                step[(size_t) (f * 2 + c)] = 0.3f * (float) std::sin (0.05 * f + c);

        LoudnessAnalyzer analyzer;
        analyzer.prepare (sampleRate, 2);
        MeterSnapshot record;
        const int steps = 600; // one minute of audio

        const auto start = Clock::now();
        for (int i = 0; i < steps; ++i)
        {
            for (int done = 0; done < stepFrames; done += AudioBlock::maxFrames)
                analyzer.addFrames (step.data() + done * 2, std::min (AudioBlock::maxFrames, stepFrames - done));
            analyzer.measure (record, true);
        }
        const double seconds = std::chrono::duration<double> (Clock::now() - start).count();
        analyzer.release();

        return steps * 0.1 / seconds;
    }

    struct TrialResult
    {
        std::uint64_t dropped = 0;
        int backlogAtHalf = 0;
        int backlogAtEnd = 0;
        bool passed() const { return dropped == 0 && backlogAtEnd <= backlogAtHalf + 4; }
    };

    int totalBacklog (const std::vector<std::unique_ptr<ZEVOLoudnessProcessor>>& instances)
    {
        int queued = 0;
        for (const auto& instance : instances)
            queued += instance->getHandOff().getRing().getNumQueued();
        return queued;
    }

    double residentMiB()
    {
        std::ifstream statm ("/proc/self/statm");
        long pages = 0, resident = 0;
        statm >> pages >> resident;
        return (double) resident * (double) ::sysconf (_SC_PAGESIZE) / (1024.0 * 1024.0);
    }

    /** The resident growth per instance of the layout, over count instances: once
        prepared, and once each has measured 4 s of audio (the engine fills its
        3 s window only as audio comes). */
    std::pair<double, double> residentMiBPerInstance (const juce::AudioChannelSet& layout, int count)
    {
        const auto before = residentMiB();
        std::vector<std::unique_ptr<ZEVOLoudnessProcessor>> instances;

        for (int i = 0; i < count; ++i)
        {
            auto& instance = *instances.emplace_back (std::make_unique<ZEVOLoudnessProcessor>());
            instance.setChannelLayoutOfBus (true, 0, layout);
            instance.setChannelLayoutOfBus (false, 0, layout);
            instance.setNonRealtime (true);
            instance.prepareToPlay (sampleRate, blockFrames);
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (300));
        const auto prepared = (residentMiB() - before) / count;

        juce::AudioBuffer<float> block (layout.size(), blockFrames);
        for (int c = 0; c < layout.size(); ++c)
            for (int f = 0; f < blockFrames; ++f)
                block.setSample (c, f, 0.3f * (float) std::sin (0.05 * f + c));

        juce::MidiBuffer midi;
        for (auto& instance : instances)
            for (int done = 0; done < 4 * (int) sampleRate; done += blockFrames)
                instance->processBlock (block, midi);

        return { prepared, (residentMiB() - before) / count };
    }

    TrialResult runTrial (int numInstances, double seconds)
    {
        std::vector<std::unique_ptr<ZEVOLoudnessProcessor>> instances;
        for (int i = 0; i < numInstances; ++i)
        {
            instances.push_back (std::make_unique<ZEVOLoudnessProcessor>());
            instances.back()->prepareToPlay (sampleRate, blockFrames);
        }

        auto block = makeBlock (numInstances);
        juce::MidiBuffer midi;
        const auto period = std::chrono::duration<double> (blockFrames / sampleRate);
        const int callbacks = (int) (seconds * sampleRate / blockFrames);
        TrialResult result;
        const auto start = Clock::now();

        for (int callback = 0; callback < callbacks; ++callback)
        {
            std::this_thread::sleep_until (start + std::chrono::duration_cast<Clock::duration> (period * callback));
            for (auto& instance : instances)
                instance->processBlock (block, midi);
            if (callback == callbacks / 2)
                result.backlogAtHalf = totalBacklog (instances);
        }

        result.backlogAtEnd = totalBacklog (instances);
        for (auto& instance : instances)
            result.dropped += instance->getStatus().getDroppedFrames();
        return result;
    }
}

namespace
{
    /** A channel count (1, 2, 6, 8: JUCE's usual layout of it) or a bed's name. */
    juce::AudioChannelSet layoutNamed (const juce::String& text)
    {
        using Set = juce::AudioChannelSet;
        const std::pair<const char*, Set> beds[] { { "5.1.2", Set::create5point1point2() }, { "5.1.4", Set::create5point1point4() },
                                                    { "7.1.2", Set::create7point1point2() }, { "7.1.4", Set::create7point1point4() },
                                                    { "9.1.6", Set::create9point1point6() } };
        for (const auto& [name, set] : beds)
            if (text == name)
                return set;

        return Set::canonicalChannelSet (text.getIntValue());
    }
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const double trialSeconds = argc > 1 ? std::max (2.0, std::atof (argv[1])) : 8.0;

    // Memory is measured in a process of its own per layout: freed memory kept by
    // the allocator would hide what a later layout costs.
    if (argc > 2 && juce::String (argv[1]) == "--memory")
    {
        const auto layout = layoutNamed (argv[2]);
        const auto [prepared, measuring] = residentMiBPerInstance (layout, 16);
        std::cout << "resident memory per " << layout.getDescription() << " instance: " << juce::String (prepared, 1)
                  << " MiB prepared, " << juce::String (measuring, 1) << " MiB after 4 s of audio (16 instances)\n";
        return 0;
    }

    const double ceiling = engineStreamsPerCore();
    std::cout << "engine ceiling: " << ceiling << " real-time stereo 48 kHz streams (one core of engine work)\n";

    int sustained = 0;
    for (double fraction : { 0.25, 0.5, 0.7, 0.8, 0.85, 0.9, 0.95, 1.0, 1.1 })
    {
        const int instances = std::max (1, (int) std::floor (ceiling * fraction));
        if (instances <= sustained)
            continue;

        const auto result = runTrial (instances, trialSeconds);
        std::cout << instances << " instances: dropped " << result.dropped << ", backlog " << result.backlogAtHalf
                  << " -> " << result.backlogAtEnd << " blocks: " << (result.passed() ? "sustained" : "NOT sustained") << "\n";
        if (! result.passed())
            break;
        sustained = instances;
    }

    std::cout << "sustained: " << sustained << " instances = " << juce::String (100.0 * sustained / ceiling, 0)
              << "% of the ceiling\n";
    return 0;
}
