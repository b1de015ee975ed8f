#include "measuring/FileLevels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    double decibels (double linear) { return 20.0 * std::log10 (linear); }
}

// The levels of every block of a file together, per channel, whatever the
// blocks' sizes; a sample that is not finite counts as 0, as the analysis
// measures it.
TEST (FileLevels, PeakAndRmsOfEveryBlockTogether)
{
    juce::Random random (7);
    FileLevels levels (3);
    double peak = 0.0, squares = 0.0;
    int frames = 0, finiteOnChannel1 = 0;

    for (const int size : { 1, 7, 300, 4096, 65536 })
    {
        juce::AudioBuffer<float> block (3, size);
        block.clear();

        for (int f = 0; f < size; ++f)
        {
            const auto x = (random.nextFloat() * 2.0f - 1.0f) * (size == 300 ? 0.9f : 0.3f);
            block.setSample (0, f, x);
            block.setSample (1, f, f % 5 == 0 ? std::numeric_limits<float>::quiet_NaN() : 0.25f);
            finiteOnChannel1 += f % 5 == 0 ? 0 : 1;
            peak = std::max (peak, (double) std::abs (x));
            squares += (double) x * x;
        }

        if (size == 4096)
        {
            block.setSample (1, 3, std::numeric_limits<float>::infinity());
            --finiteOnChannel1;
        }

        levels.add (block);
        frames += size;
    }

    const auto peaks = levels.samplePeakDbfs();
    const auto rms = levels.rmsDbfs();
    ASSERT_EQ (peaks.size(), 3u);
    EXPECT_NEAR (peaks[0], decibels (peak), 1e-4);
    EXPECT_NEAR (rms[0], decibels (std::sqrt (squares / frames)), 1e-3);

    // Channel 1: 0.25 but where NaN or infinity stood.
    EXPECT_NEAR (peaks[1], decibels (0.25), 1e-4);
    EXPECT_NEAR (rms[1], decibels (0.25 * std::sqrt ((double) finiteOnChannel1 / frames)), 1e-3);

    EXPECT_EQ (peaks[2], -std::numeric_limits<float>::infinity()) << "a silent channel has no level";
    EXPECT_EQ (rms[2], -std::numeric_limits<float>::infinity());
}
