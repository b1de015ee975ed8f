#pragma once

#include "MeterSnapshot.h"

/** The low and high ends of the loudness range: the 10th and 95th percentile
    of the gated short-term loudness. high - low is the range. Both are
    negative infinity while no short-term value passes the gates. */
struct LoudnessRangeBounds
{
    float lowLufs = MeterSnapshot::negativeInfinity;
    float highLufs = MeterSnapshot::negativeInfinity;
};
