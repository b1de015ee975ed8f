/*
 * Fills MeterStatus by position, in its declaration order, and zeroes the two counts without
 * touching the flags.
 */
#include "SharedStatus.h"

MeterStatus SharedStatus::load() const noexcept
{
    return { analysisFailed, droppedFrames, invalidSamples, paused, waitingForPlayback };
}

void SharedStatus::clearCounts() noexcept
{
    droppedFrames = 0;
    invalidSamples = 0;
}
