#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <sys/types.h>

/** A child process that reads its standard input from a pipe and whose
    standard output is read through another. Its pipes are closed on exec, so
    children started at the same time from other threads do not hold them
    open; its standard error is shared with this process. */
class WorkerProcess
{
public:
    WorkerProcess() = default;
    ~WorkerProcess();
    WorkerProcess (const WorkerProcess&) = delete;
    WorkerProcess& operator= (const WorkerProcess&) = delete;

    /** Starts the program with the arguments (the program itself is argument 0). */
    bool start (const juce::String& program, const juce::StringArray& arguments);

    /** Writes a line to the process's standard input; false when the process
        no longer reads it. */
    bool send (const juce::String& line);

    /** Closes the process's standard input, which tells it there is no more. */
    void closeInput();

    /** What reading the next line of the process's standard output gave: the
        line without its newline, or nothing when the process closed its output
        first or the time limit passed before the line was whole. */
    struct Answer
    {
        std::optional<juce::String> line;
        bool timedOut = false;
    };

    Answer readLine (double timeLimitSeconds);

    /** Everything the process writes to its standard output, until it closes
        it; nothing when that takes longer than the time limit. */
    std::optional<juce::String> readAllOutput (double timeLimitSeconds);

    /** Waits for the process to end. Returns an empty text when it exited with
        status 0, otherwise how it ended. */
    juce::String waitForExit();

private:
    enum class Read { some, closed, timedOut };
    Read readMore (double deadlineMs);

    pid_t pid = -1;
    int inputPipe = -1;
    int outputPipe = -1;
    /** Output read but not yet handed out. */
    juce::MemoryBlock unread;
};
