#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Runs this program as worker processes, a given number at a time, and hands
    over what each printed in the order the workers were numbered. */
class WorkerPool
{
public:
    /** The arguments of worker number index. Called on the pool's threads. */
    using ArgumentsFor = std::function<juce::StringArray (int index)>;

    /** Called on the thread that runs the pool, for index 0, 1, 2, ... in turn,
        with the standard output of that worker; failure says how it ended when
        it did not exit with status 0. */
    using OutputHandler = std::function<void (int index, const juce::String& output, const juce::String& failure)>;

    static void run (int count, int jobs, const ArgumentsFor&, const OutputHandler&);

private:
    struct Finished
    {
        juce::String output;
        juce::String failure;
    };

    static Finished runWorker (const juce::StringArray& arguments);
};
