#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/** The rules behind the history graph, the overview strip and the distribution. */

constexpr int distributionBinCount = 120;

/** Counts of the momentary points per half-LU bin from -60 to 0 LUFS. */
struct Distribution
{
    std::array<int, distributionBinCount> counts {};
    int largest = 0;
};

/** The bin of a momentary value, or -1 when it is not finite or lies outside -60 ... 0. */
int distributionBin (float momentaryLufs);

Distribution countDistribution (const float* momentaryPoints, int numPoints);

/** Bins whose centre lies above the target are drawn in the warning colour. */
juce::Colour distributionBinColour (int bin, float target);

/** Grid labels that would crowd the target's own label are left out. */
bool isLevelLabelShown (float level, float target);

/** Labels under the time grid, division 0 (oldest) to 4 ("NOW"). */
juce::String timeLabelText (int division, int graphWindowSeconds);

juce::String targetLabelText (float target);

/** Width of the box that marks the shown window on the 60-second overview. */
float overviewWindowWidth (int graphWindowSeconds);

/** Vertical position of a level inside an area scaled from -60 (bottom) to 0 dB (top). */
float levelY (juce::Rectangle<float> area, float level);
