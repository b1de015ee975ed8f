#pragma once

#include "MeterSnapshot.h"

/** One point of the 100 ms loudness history of a measurement. */
struct HistoryPoint
{
    double seconds = 0.0;
    float momentaryLufs = MeterSnapshot::negativeInfinity;
    float shortTermLufs = MeterSnapshot::negativeInfinity;
    /** The highest true peak within the step. */
    float truePeakDbtp = MeterSnapshot::negativeInfinity;
};
