/*
 * Starts real shell processes and checks that output is returned whole within the time limit and
 * not at all beyond it.
 */
#include "workers/WorkerProcess.h"

#include <gtest/gtest.h>

TEST (WorkerProcess, OutputWithinTheTimeLimitIsReadWhole)
{
    WorkerProcess process;
    ASSERT_TRUE (process.start ("/bin/sh", { "-c", "echo first; sleep 0.2; echo second" }));

    const auto output = process.readAllOutput (60.0);

    ASSERT_TRUE (output.has_value());
    EXPECT_EQ (*output, "first\nsecond\n");
    EXPECT_EQ (process.waitForExit(), "");
}

TEST (WorkerProcess, AProcessStillRunningAtItsTimeLimitGivesNoOutputAndIsEnded)
{
    const auto startMs = juce::Time::getMillisecondCounterHiRes();
    {
        WorkerProcess process;
        // The line echoed before the hang must not be returned as a result; exec makes the sleep
        // the started process itself, with no child to outlive it.
        ASSERT_TRUE (process.start ("/bin/sh", { "-c", "echo partial; exec sleep 600" }));

        EXPECT_FALSE (process.readAllOutput (0.3).has_value());
    }

    // Leaving the scope ended the hung process instead of waiting for it.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - startMs, 60000.0);
}
