#pragma once

#include "LoudnessRangeBounds.h"
#include "MeterSnapshot.h"

#include <mutex>

/** The readings last published by the analysis worker, with the ends of
    their loudness range. Copied in and out only while a lock is held, which
    is held for nothing but the copy; the audio callback never touches it. */
class SharedReadings
{
public:
    MeterSnapshot get() const;
    LoudnessRangeBounds getRangeBounds() const;

    /** Replaces the readings and the range's ends together. */
    void publish (const MeterSnapshot&, const LoudnessRangeBounds&);

    /** Replaces the readings only, as the level display of held audio does. */
    void set (const MeterSnapshot&);

    /** The readings before any measurement. */
    void clear();

private:
    mutable std::mutex lock;
    MeterSnapshot snapshot;
    LoudnessRangeBounds rangeBounds;
};
