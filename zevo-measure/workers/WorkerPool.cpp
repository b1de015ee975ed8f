#include "WorkerPool.h"

#include "WorkerProcess.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace
{
    // A worker told there is no more to do ends at once; this is for one that does not.
    constexpr double secondsToEnd = 60.0;

    juce::String overrun (double seconds)
    {
        return "did not finish within " + juce::String (juce::roundToInt (seconds)) + " s";
    }
}

/** One of the pool's workers, started when a task needs it and again after
    one that ended badly. */
class WorkerPool::Worker
{
public:
    Worker (const juce::String& programToStart, const juce::StringArray& argumentsToStart)
        : program (programToStart),
          arguments (argumentsToStart)
    {
    }

    Finished run (const Task& task)
    {
        // A worker that ended while it waited for a task is replaced.
        if (process != nullptr && ! process->send (task.request))
            end ({});

        if (process == nullptr)
        {
            if (! start())
                return { {}, "could not be started" };

            if (! process->send (task.request))
                return end ({});
        }

        const auto answer = process->readLine (task.timeLimitSeconds);

        if (answer.line)
            return { *answer.line, {} };

        // A worker still running past its limit is ended when its process object goes.
        return answer.timedOut ? end (overrun (task.timeLimitSeconds)) : end ({});
    }

    /** Tells the worker there is no more to do; how it ended, when not well. */
    juce::String finish()
    {
        if (process == nullptr)
            return {};

        process->closeInput();
        return end (process->readAllOutput (secondsToEnd) ? juce::String() : overrun (secondsToEnd)).failure;
    }

private:
    bool start()
    {
        process = std::make_unique<WorkerProcess>();

        if (process->start (program, arguments))
            return true;

        process.reset();
        return false;
    }

    /** Ends the worker, which gave no answer (or no more) for the reason given,
        or for how it ended. */
    Finished end (const juce::String& reason)
    {
        if (reason.isNotEmpty())
        {
            process.reset();
            return { {}, reason };
        }

        const auto ended = process->waitForExit();
        process.reset();
        return { {}, ended };
    }

    const juce::String& program;
    const juce::StringArray& arguments;
    std::unique_ptr<WorkerProcess> process;
};

WorkerPool::WorkerPool (const juce::String& programToStart, const juce::StringArray& argumentsToStart, int jobsAtATime)
    : program (programToStart),
      arguments (argumentsToStart),
      jobs (jobsAtATime)
{
}

void WorkerPool::run (int count, const TaskFor& taskFor, const AnswerHandler& onAnswer) const
{
    std::mutex lock;
    std::condition_variable taskFinished;
    std::vector<std::optional<Finished>> finished ((size_t) count);
    std::atomic<int> nextIndex { 0 };

    const auto publish = [&] (int index, Finished result)
    {
        {
            const std::lock_guard<std::mutex> guard (lock);
            finished[(size_t) index] = std::move (result);
        }
        taskFinished.notify_all();
    };

    auto work = [&]
    {
        Worker worker (program, arguments);
        std::optional<std::pair<int, Finished>> last;

        for (int index = nextIndex++; index < count; index = nextIndex++)
        {
            if (last)
                publish (last->first, std::move (last->second));

            last.emplace (index, worker.run (taskFor (index)));
        }

        // The worker's last answer counts once the worker has ended well.
        const auto ending = worker.finish();

        if (last && last->second.failure.isEmpty() && ending.isNotEmpty())
            last->second = { {}, ending };

        if (last)
            publish (last->first, std::move (last->second));
    };

    std::vector<std::thread> threads;
    for (int i = 0; i < std::min (jobs, count); ++i)
        threads.emplace_back (work);

    for (int index = 0; index < count; ++index)
    {
        std::unique_lock<std::mutex> guard (lock);
        taskFinished.wait (guard, [&] { return finished[(size_t) index].has_value(); });
        const auto result = std::move (*finished[(size_t) index]);
        finished[(size_t) index].reset();
        guard.unlock();

        onAnswer (index, result.answer, result.failure);
    }

    for (auto& thread : threads)
        thread.join();
}
