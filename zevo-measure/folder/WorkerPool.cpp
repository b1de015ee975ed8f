/*
 * Runs numbered tasks in child processes, up to jobs at a time, and reports them in index order
 * whichever ends first. Each thread draws an index, runs its worker and stores the result under
 * the lock; the calling thread waits for one index after another and hands out the results itself.
 */
#include "WorkerPool.h"

#include "WorkerProcess.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

void WorkerPool::run (int count, int jobs, const TaskFor& taskFor, const OutputHandler& onOutput)
{
    std::mutex lock;
    std::condition_variable workerFinished;
    std::vector<std::optional<Finished>> finished ((size_t) count);
    std::atomic<int> nextIndex { 0 };

    auto work = [&]
    {
        // The atomic counter gives each index to one thread. taskFor is called on these threads,
        // possibly by several at once, while onOutput stays on the calling thread.
        for (int index = nextIndex++; index < count; index = nextIndex++)
        {
            auto result = runWorker (taskFor (index));
            {
                const std::lock_guard<std::mutex> guard (lock);
                finished[(size_t) index] = std::move (result);
            }
            workerFinished.notify_all();
        }
    };

    std::vector<std::thread> threads;
    for (int i = 0; i < std::min (jobs, count); ++i)
        threads.emplace_back (work);

    for (int index = 0; index < count; ++index)
    {
        std::unique_lock<std::mutex> guard (lock);
        workerFinished.wait (guard, [&] { return finished[(size_t) index].has_value(); });
        const auto result = std::move (*finished[(size_t) index]);
        finished[(size_t) index].reset();
        // Released before onOutput, so that slow output does not keep workers from storing their
        // results.
        guard.unlock();

        onOutput (index, result.output, result.failure);
    }

    for (auto& thread : threads)
        thread.join();
}

WorkerPool::Finished WorkerPool::runWorker (const Task& task)
{
    WorkerProcess process;

    // On Linux this path is the running program itself, so the worker is the same executable with
    // other arguments.
    if (! process.start ("/proc/self/exe", task.arguments))
        return { {}, "could not be started" };

    // A worker still running past its limit is ended when the process object goes.
    const auto output = process.readAllOutput (task.timeLimitSeconds);
    if (! output)
        return { {}, "did not finish within " + juce::String (juce::roundToInt (task.timeLimitSeconds)) + " s" };

    return { *output, process.waitForExit() };
}
