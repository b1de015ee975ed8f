#include "FileLevels.h"

#include "analysis/LoudnessUnits.h"

#include <cmath>

FileLevels::FileLevels (int channels)
    : maxAbs ((size_t) channels, 0.0),
      sumSquares ((size_t) channels, 0.0)
{
}

void FileLevels::add (const juce::AudioBuffer<float>& block)
{
    const auto channels = std::min ((size_t) block.getNumChannels(), maxAbs.size());

    for (size_t c = 0; c < channels; ++c)
    {
        const float* samples = block.getReadPointer ((int) c);
        double peak = maxAbs[c], squares = 0.0;

        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            const double x = std::isfinite (samples[i]) ? (double) samples[i] : 0.0;
            peak = std::max (peak, std::abs (x));
            squares += x * x;
        }

        maxAbs[c] = peak;
        sumSquares[c] += squares;
    }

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

    for (const auto squares : sumSquares)
        levels.push_back (decibelsOfLinear (frames > 0 ? std::sqrt (squares / (double) frames) : 0.0));

    return levels;
}
