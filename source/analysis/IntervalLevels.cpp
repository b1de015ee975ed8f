/*
 * Accumulates each channel's sum of squares and largest magnitude over successive add() calls.
 * Decibels are formed only in readInto(), which changes nothing here, so an open interval can be
 * read repeatedly. clear() begins the next interval and keeps the channel count.
 */
#include "IntervalLevels.h"
#include "LoudnessUnits.h"

#include <algorithm>
#include <cmath>
#include <iterator>

IntervalLevels::IntervalLevels (unsigned int channelCount)
    : channels (std::min (channelCount, (unsigned int) MeterSnapshot::maxChannels))
{
}

void IntervalLevels::add (const float* frames, int count)
{
    // One channel at a time into local sums, which stay in registers: every
    // sample passes here, and sums kept in the members would cost twice as much.
    for (unsigned int c = 0; c < channels; ++c)
    {
        double sum = 0.0;
        double peak = maxAbs[c];

        for (int frame = 0; frame < count; ++frame)
        {
            const double x = frames[(size_t) frame * channels + c];
            sum += x * x;
            peak = std::max (peak, std::abs (x));
        }

        sumSquares[c] += sum;
        maxAbs[c] = peak;
    }

    // A negative count skips the loops above; without the floor at zero its cast to unsigned would
    // become a huge frame count.
    numFrames += (std::uint64_t) std::max (count, 0);
}

void IntervalLevels::readInto (MeterSnapshot& r) const
{
    if (numFrames > 0)
    {
        for (unsigned int c = 0; c < channels; ++c)
        {
            r.samplePeakDbfs[c] = decibelsOfLinear (maxAbs[c]);
            r.rmsDbfs[c] = decibelsOfLinear (std::sqrt (sumSquares[c] / (double) numFrames));
        }
    }

    // Runs even for an empty interval: with stereo, entries from index 2 up are set to negative
    // infinity.
    for (auto c = (int) channels; c < MeterSnapshot::maxChannels; ++c)
    {
        r.samplePeakDbfs[c] = MeterSnapshot::negativeInfinity;
        r.rmsDbfs[c] = MeterSnapshot::negativeInfinity;
    }
}

void IntervalLevels::clear()
{
    numFrames = 0;
    std::fill (std::begin (sumSquares), std::end (sumSquares), 0.0);
    std::fill (std::begin (maxAbs), std::end (maxAbs), 0.0);
}
