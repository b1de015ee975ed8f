#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Runs this program as worker processes, a given number at a time, and hands
    over what each printed in the order the workers were numbered. */
class WorkerPool
{
public:
    /** What worker number index runs with, and how long it may take before
        it is ended and reported as not finished. */
    struct Task
    {
        juce::StringArray arguments;
        double timeLimitSeconds;
    };

    /** The task of worker number index. Called on the pool's threads. */
    using TaskFor = std::function<Task (int index)>;

    /** Called on the thread that runs the pool, for index 0, 1, 2, ... in turn,
        with the standard output of that worker; failure says how it ended when
        it did not exit with status 0. */
    using OutputHandler = std::function<void (int index, const juce::String& output, const juce::String& failure)>;

    static void run (int count, int jobs, const TaskFor&, const OutputHandler&);

private:
    struct Finished
    {
        juce::String output;
        juce::String failure;
    };

    static Finished runWorker (const Task&);
};
