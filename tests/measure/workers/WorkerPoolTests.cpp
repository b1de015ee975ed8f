/*
 * Runs a worker pool against a small shell script and checks which task is charged with each
 * failure. runTasks gives every task a limit of one second and collects the results in the order
 * the callback delivers them, which the tests compare with the task list. The script puts its
 * process id into each answer, so a test can tell whether one process served two tasks or a new
 * one took over.
 */
#include "workers/WorkerPool.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    /** A worker that answers each line with the line and its process id, and
        crashes, hangs or fails to start work as the line says. */
    const juce::StringArray shellWorker {
        "-c",
        "while read -r task; do "
        "  case \"$task\" in "
        "    crash*) kill -SEGV $$ ;; "
        "    hang*) exec sleep 600 ;; "
        "    *) echo \"$task done by $$\" ;; "
        "  esac; "
        "done; "
        "exit \"${1:-0}\"",
        "worker"
    };

    struct Answer
    {
        int index;
        juce::String answer, failure;
    };

    std::vector<Answer> runTasks (const juce::StringArray& tasks, int jobs, const juce::StringArray& arguments = shellWorker)
    {
        std::vector<Answer> answers;
        const WorkerPool pool ("/bin/sh", arguments, jobs);
        pool.run (tasks.size(),
                  [&] (int index) { return WorkerPool::Task { tasks[index], 1.0 }; },
                  [&] (int index, const juce::String& answer, const juce::String& failure) { answers.push_back ({ index, answer, failure }); });
        return answers;
    }

    // Takes the process id from an answer: "a done by 123" gives "123".
    juce::String workerOf (const Answer& answer)
    {
        return answer.answer.fromLastOccurrenceOf (" by ", false, false);
    }
}

TEST (WorkerPool, AWorkerTakesTaskAfterTaskAndOneThatCrashesOrHangsCostsOnlyItsTask)
{
    // The crash and the hang both have ordinary tasks after them, so the later answers show that
    // the pool carries on with a new worker.
    const juce::StringArray tasks { "a", "b", "crash", "c", "hang", "d", "e" };

    for (const int jobs : { 1, 2 })
    {
        SCOPED_TRACE (jobs);
        const auto answers = runTasks (tasks, jobs);
        ASSERT_EQ (answers.size(), (size_t) tasks.size());

        for (int i = 0; i < tasks.size(); ++i)
        {
            EXPECT_EQ (answers[(size_t) i].index, i) << "the answers come in the order of the tasks";
            const bool fails = tasks[i] == "crash" || tasks[i] == "hang";
            EXPECT_EQ (answers[(size_t) i].answer.startsWith (tasks[i] + " done by "), ! fails) << answers[(size_t) i].answer;
        }

        EXPECT_EQ (answers[2].failure, "was stopped by signal 11 (Segmentation fault)");
        EXPECT_EQ (answers[4].failure, "did not finish within 1 s");

        juce::StringArray workers;
        for (const auto& answer : answers)
            if (answer.failure.isEmpty())
                workers.addIfNotAlreadyThere (workerOf (answer));

        // Five tasks answered by no more workers than were started: one per
        // thread at first, and one for each crash and hang after it.
        EXPECT_LE (workers.size(), jobs + 2);
        // Only with a single job is it certain which process gets which task; with two jobs the
        // bound above is all that can be said.
        if (jobs == 1)
        {
            EXPECT_EQ (workerOf (answers[0]), workerOf (answers[1])) << "the first worker stays for the second task";
            EXPECT_NE (workerOf (answers[1]), workerOf (answers[3])) << "a new worker follows the one that crashed";
            EXPECT_NE (workerOf (answers[3]), workerOf (answers[5])) << "a new worker follows the one that hung";
            EXPECT_EQ (workerOf (answers[5]), workerOf (answers[6]));
        }
    }
}

TEST (WorkerPool, AWorkerThatEndsBadlyAfterItsLastAnswerFailsThatTask)
{
    // The shell takes "worker" as $0, so the added string becomes $1 and the script exits with
    // status 3 when its input ends.
    auto failingAtTheEnd = shellWorker;
    failingAtTheEnd.add ("3");

    const auto answers = runTasks ({ "a", "b" }, 1, failingAtTheEnd);
    ASSERT_EQ (answers.size(), 2u);
    EXPECT_EQ (answers[0].failure, "");
    EXPECT_TRUE (answers[0].answer.startsWith ("a done by "));
    // The script had answered b before it exited, but no later task follows, so the bad status is
    // charged to b while a keeps its success.
    EXPECT_EQ (answers[1].failure, "ended with status 3");
}

TEST (WorkerPool, AProgramThatCannotBeStartedFailsEachTask)
{
    std::vector<Answer> answers;
    // Three tasks for two jobs: the failure has to be reported once per task, not once per worker.
    const WorkerPool pool ("/nonexistent/worker", {}, 2);
    pool.run (3, [] (int) { return WorkerPool::Task { "a", 1.0 }; },
              [&] (int index, const juce::String& answer, const juce::String& failure) { answers.push_back ({ index, answer, failure }); });

    ASSERT_EQ (answers.size(), 3u);
    for (const auto& answer : answers)
        EXPECT_EQ (answer.failure, "could not be started");
}
