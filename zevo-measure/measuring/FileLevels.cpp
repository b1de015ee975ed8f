/*
 * Gathers each channel's highest absolute sample and its sum of squares over the blocks of a file,
 * and turns them into decibels on request. add tries the fast loop first and repeats a channel's
 * block with the careful one when the result is not finite. The totals are doubles and share one
 * frame count, which the RMS divides by.
 */
#include "FileLevels.h"

#include "analysis/LoudnessUnits.h"

#include <algorithm>
#include <cmath>

FileLevels::FileLevels (int channels)
    : maxAbs ((size_t) channels, 0.0),
      sumSquares ((size_t) channels, 0.0)
{
}

namespace
{
    struct BlockLevels
    {
        double peak = 0.0, sumSquares = 0.0;
    };

    /** The plain loop: a sample that is not finite counts as 0. */
    BlockLevels carefulLevels (const float* samples, int count)
    {
        BlockLevels levels;

        for (int i = 0; i < count; ++i)
        {
            const double x = std::isfinite (samples[i]) ? (double) samples[i] : 0.0;
            levels.peak = std::max (levels.peak, std::abs (x));
            levels.sumSquares += x * x;
        }

        return levels;
    }

    /** The same in lanes the compiler vectorises: squares summed in floats
        over short runs, each run's sum added in double. Not finite when a
        sample is not. */
    BlockLevels fastLevels (const float* samples, int count)
    {
        constexpr int lanes = 8, run = 256;
        const auto range = juce::FloatVectorOperations::findMinAndMax (samples, count);
        // The lowest sample is negated so that negative swings count: samples from -0.8 to 0.3
        // give a peak of 0.8.
        BlockLevels levels { std::max (-(double) range.getStart(), (double) range.getEnd()), 0.0 };

        for (int start = 0; start < count; start += run)
        {
            // A full run of 256 samples puts 32 squares in each float lane, few enough to keep the
            // rounding error small before the sum moves to double.
            const int end = std::min (count, start + run);
            float partial[lanes] {};
            int i = start;

            for (; i + lanes <= end; i += lanes)
                for (int lane = 0; lane < lanes; ++lane)
                    partial[lane] += samples[i + lane] * samples[i + lane];

            for (; i < end; ++i)
                partial[0] += samples[i] * samples[i];

            for (const auto sum : partial)
                levels.sumSquares += (double) sum;
        }

        return levels;
    }
}

void FileLevels::add (const juce::AudioBuffer<float>& block)
{
    // Channels beyond those given to the constructor are ignored.
    const auto channels = std::min ((size_t) block.getNumChannels(), maxAbs.size());

    for (size_t c = 0; c < channels; ++c)
    {
        const float* samples = block.getReadPointer ((int) c);
        auto levels = fastLevels (samples, block.getNumSamples());

        // The sum is tested as well as the peak, because a NaN can slip through a minimum and
        // maximum search but not through a sum. Finite samples too large to square in float also
        // end up here, and the careful loop squares them in double.
        if (! (std::isfinite (levels.sumSquares) && std::isfinite (levels.peak)))
            levels = carefulLevels (samples, block.getNumSamples());

        maxAbs[c] = std::max (maxAbs[c], levels.peak);
        sumSquares[c] += levels.sumSquares;
    }

    // Samples counted as 0 stay in this divisor, so they lower the RMS.
    frames += (std::uint64_t) block.getNumSamples();
}

std::vector<float> FileLevels::samplePeakDbfs() const
{
    std::vector<float> levels;

    for (const auto peak : maxAbs)
        levels.push_back (decibelsOfLinear (peak));

    return levels;
}

std::vector<float> FileLevels::rmsDbfs() const
{
    std::vector<float> levels;

    // Before any audio, 0 stands in for a division of zero by zero.
    for (const auto squares : sumSquares)
        levels.push_back (decibelsOfLinear (frames > 0 ? std::sqrt (squares / (double) frames) : 0.0));

    return levels;
}
