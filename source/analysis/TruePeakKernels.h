#pragma once

#include "TruePeakFilter.h"

/** The largest magnitude among the samples a TruePeakFilter interpolates after
    each of count input samples of one channel. samples points at the first of
    them and must be preceded by filter.getTaps() - 1 earlier samples (the
    channel's history, zeros at the start). */
namespace TruePeakKernels
{
    /** Vectorised for the best instruction set the processor has. */
    float largestMagnitude (const float* samples, int count, const TruePeakFilter& filter);

    /** One sample at a time: the same arithmetic, used where fewer samples
        remain than a vector holds. */
    float largestMagnitudeScalar (const float* samples, int count, const TruePeakFilter& filter);
}
