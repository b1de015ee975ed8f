#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Runs tasks in worker processes, a given number at a time,
    and hands over what each task gave in the order of the tasks. A worker
    takes one task after another over its pipes: a line for the task on its
    standard input, a line for the answer on its standard output. A worker that
    crashes or takes longer than a task's time limit costs only that task: it
    is ended, and a new worker takes the next task. */
class WorkerPool
{
public:
    /** Each worker is the program started with the arguments; jobs is the
        most that run at a time. */
    WorkerPool (const juce::String& program, const juce::StringArray& arguments, int jobs);

    /** One task: the line a worker is given, and how long it may take to answer
        before it is ended and the task reported as not finished. */
    struct Task
    {
        juce::String request;
        double timeLimitSeconds;
    };

    /** The task of number index. Called on the pool's threads. */
    using TaskFor = std::function<Task (int index)>;

    /** Called on the thread that runs the pool, for index 0, 1, 2, ... in turn,
        with the worker's answer to that task; failure says how the worker ended
        when it gave none, or ended badly after it. */
    using AnswerHandler = std::function<void (int index, const juce::String& answer, const juce::String& failure)>;

    void run (int count, const TaskFor&, const AnswerHandler&) const;

private:
    class Worker;

    struct Finished
    {
        juce::String answer;
        juce::String failure;
    };

    juce::String program;
    juce::StringArray arguments;
    int jobs;
};
