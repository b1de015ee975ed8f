#include "LevelDisplayLayout.h"

namespace
{
    // The surround columns: letter, track and number, 184 units apart, the
    // second ending where the stereo rows' numbers end.
    constexpr float columnLeft[] { 42.0f, 226.0f };
    constexpr float letterWidth = 26.0f;
    constexpr float trackWidth = 104.0f;
    constexpr float numberGap = 4.0f;
    constexpr float numberWidth = 40.0f;
    constexpr float firstRowTop = 532.0f;
    constexpr float rowsHeight = 48.0f;
    constexpr float surroundTrackHeight = 6.0f;
    constexpr float maxRowPitch = 16.0f;
}

LevelDisplayLayout::LevelDisplayLayout (const SpeakerLayout& speakers)
{
    if (speakers.size() <= 2)
    {
        layOutStereo();
        return;
    }

    using Set = juce::AudioChannelSet;
    int frontChannels = 0;

    while (frontChannels < speakers.size()
           && juce::isPositiveAndBelow ((int) speakers[frontChannels] - (int) Set::left, (int) Set::LFE))
        ++frontChannels;

    layOutColumns (speakers.size(), frontChannels);
}

void LevelDisplayLayout::layOutStereo()
{
    for (int channel = 0; channel < 2; ++channel)
    {
        const auto y = 535.0f + 23.0f * (float) channel;
        rows[(size_t) channel] = { { 42, y - 5, 20, 22 }, { 68, y, 282, 9 }, { 356, y - 5, 44, 22 }, 12.0f, 10.0f, 3.0f };
    }

    numRows = 2;
    numColumns = 1;
}

void LevelDisplayLayout::layOutColumns (int numChannels, int frontChannels)
{
    numRows = numChannels;
    numColumns = frontChannels < numChannels ? 2 : 1;
    columnStart = { 0, frontChannels };
    const auto rowsPerColumn = juce::jmax (frontChannels, numChannels - frontChannels);
    const auto pitch = juce::jmin (maxRowPitch, rowsHeight / (float) rowsPerColumn);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto column = channel < frontChannels ? 0 : 1;
        const auto x = columnLeft[column];
        const auto y = firstRowTop + pitch * (float) (channel - columnStart[(size_t) column]);
        const auto textTop = y + surroundTrackHeight / 2.0f - pitch / 2.0f;
        const auto trackX = x + letterWidth;

        rows[(size_t) channel] = { { x, textTop, letterWidth, pitch },
                                   { trackX, y, trackWidth, surroundTrackHeight },
                                   { trackX + trackWidth + numberGap, textTop, numberWidth, pitch },
                                   10.0f, 10.0f, 2.0f };
    }
}
