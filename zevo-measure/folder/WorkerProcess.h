#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <sys/types.h>

/** A child process whose standard output is read through a pipe. Its pipe is
    closed on exec, so children started at the same time from other threads do
    not hold it open; its standard error is shared with this process. */
class WorkerProcess
{
public:
    WorkerProcess() = default;
    ~WorkerProcess();
    WorkerProcess (const WorkerProcess&) = delete;
    WorkerProcess& operator= (const WorkerProcess&) = delete;

    /** Starts the program with the arguments (the program itself is argument 0). */
    bool start (const juce::String& program, const juce::StringArray& arguments);

    /** Everything the process writes to its standard output, until it closes
        it; nothing when that takes longer than the time limit. */
    std::optional<juce::String> readAllOutput (double timeLimitSeconds);

    /** Waits for the process to end. Returns an empty text when it exited with
        status 0, otherwise how it ended. */
    juce::String waitForExit();

private:
    pid_t pid = -1;
    int outputPipe = -1;
};
