/*
 * Copies the readings in and out under one mutex. get() and getRangeBounds() lock separately, so a
 * publish between the two calls can come between their results.
 */
#include "SharedReadings.h"

MeterSnapshot SharedReadings::get() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return snapshot;
}

LoudnessRangeBounds SharedReadings::getRangeBounds() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return rangeBounds;
}

void SharedReadings::publish (const MeterSnapshot& newSnapshot, const LoudnessRangeBounds& newBounds)
{
    const std::lock_guard<std::mutex> guard (lock);
    snapshot = newSnapshot;
    rangeBounds = newBounds;
}

void SharedReadings::set (const MeterSnapshot& newSnapshot)
{
    const std::lock_guard<std::mutex> guard (lock);
    snapshot = newSnapshot;
}

void SharedReadings::clear()
{
    // std::mutex is not recursive, so the locking is left to publish.
    publish (MeterSnapshot::cleared(), {});
}
