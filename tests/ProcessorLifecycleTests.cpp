/*
 * Checks that merely constructing the processor starts no thread and no analysis.
 */
#include "processor/ZEVOLoudnessProcessor.h"

#include <gtest/gtest.h>

TEST (ProcessorLifecycle, ConstructionLeavesClearedState)
{
    ZEVOLoudnessProcessor processor;
    EXPECT_FALSE (processor.isThreadRunning());
    EXPECT_FALSE (processor.analysisActive.load());
}
