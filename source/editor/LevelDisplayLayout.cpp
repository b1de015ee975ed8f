/*
 * Computes once, in the constructor, the rectangles of every channel row and one track per column
 * for the dB scale. The speaker layout picks one of three arrangements: two wide rows, two
 * surround columns, or up to four immersive columns. Rows are stored by channel index whatever
 * their place on screen, so callers can look up a channel directly. Each arrangement must set the
 * row count, the column count and the column tracks together.
 */
#include "LevelDisplayLayout.h"

#include <algorithm>
#include <numeric>

namespace
{
    // The surround columns: letter, track and number, 184 units apart, the
    // second ending where the stereo rows' numbers end.
    constexpr float columnLeft[] { 42.0f, 226.0f };
    // The second column adds up to 226 + 26 + 104 + 4 + 40 = 400, the right edge of the stereo
    // numbers (356 + 44). Changing one of these widths moves that edge.
    constexpr float letterWidth = 26.0f;
    constexpr float trackWidth = 104.0f;
    constexpr float numberGap = 4.0f;
    constexpr float numberWidth = 40.0f;
    constexpr float firstRowTop = 532.0f;
    constexpr float rowsHeight = 48.0f;
    constexpr float surroundTrackHeight = 6.0f;
    constexpr float maxRowPitch = 16.0f;

    // The immersive columns share the width of the two surround columns.
    constexpr float immersiveLeft = 42.0f;
    constexpr float immersiveRight = 400.0f;
    constexpr float immersiveColumnGap = 10.0f;
    constexpr float immersiveLetterWidth = 22.0f;
    constexpr float immersiveNumberWidth = 30.0f;
    constexpr float immersiveTextHeight = 9.0f;
    constexpr int immersiveRowsPerColumn = 4;

    using Set = juce::AudioChannelSet;

    // The display's order: the front and the LFE, then the speakers around the
    // listener from the front backwards, then the heights from the front backwards.
    constexpr Set::ChannelType displayOrder[] {
        Set::left, Set::right, Set::centre, Set::LFE, Set::leftCentre, Set::rightCentre, Set::LFE2,
        Set::wideLeft, Set::wideRight, Set::leftSurround, Set::rightSurround, Set::leftSurroundSide,
        Set::rightSurroundSide, Set::leftSurroundRear, Set::rightSurroundRear, Set::centreSurround,
        Set::topFrontLeft, Set::topFrontRight, Set::topFrontCentre, Set::topSideLeft, Set::topSideRight,
        Set::topMiddle, Set::topRearLeft, Set::topRearRight, Set::topRearCentre,
    };

    // Indices into displayOrder: wideLeft is entry 7 and topFrontLeft entry 16. They must move
    // along when speakers are added to the table.
    constexpr int firstAround = 7, firstHeight = 16;

    int displayRank (Set::ChannelType speaker)
    {
        // A speaker missing from the table gets the rank just past its end. It therefore sorts
        // last and tierOf counts it among the heights.
        const auto* found = std::find (std::begin (displayOrder), std::end (displayOrder), speaker);
        return (int) (found - std::begin (displayOrder));
    }

    int tierOf (int rank)
    {
        return rank < firstAround ? 0 : rank < firstHeight ? 1 : 2;
    }

    bool hasHeights (const SpeakerLayout& speakers)
    {
        for (int c = 0; c < speakers.size(); ++c)
            if (tierOf (displayRank (speakers[c])) == 2)
                return true;

        return false;
    }
}

LevelDisplayLayout::LevelDisplayLayout (const SpeakerLayout& speakers)
{
    if (speakers.size() <= 2)
    {
        layOutStereo();
        return;
    }

    // Checked before the surround case because two columns of four hold no more than eight rows
    // and have no place for heights.
    if (speakers.size() > 8 || hasHeights (speakers))
    {
        layOutImmersive (speakers);
        return;
    }

    int frontChannels = 0;

    // Counts the unbroken run of left, right, centre and LFE at the start. JUCE numbers these 1 to
    // 4, so subtracting left gives 0 to 3, while leftSurround gives 4 and ends the run. L R C LFE
    // Ls Rs yields 4.
    while (frontChannels < speakers.size()
           && juce::isPositiveAndBelow ((int) speakers[frontChannels] - (int) Set::left, (int) Set::LFE))
        ++frontChannels;

    layOutColumns (speakers.size(), frontChannels);
}

void LevelDisplayLayout::layOutStereo()
{
    // Fills two rows even for mono, with tracks at y = 535 and 558.
    for (int channel = 0; channel < 2; ++channel)
    {
        const auto y = 535.0f + 23.0f * (float) channel;
        rows[(size_t) channel] = { { 42, y - 5, 20, 22 }, { 68, y, 282, 9 }, { 356, y - 5, 44, 22 }, 12.0f, 10.0f, 3.0f };
    }

    numRows = 2;
    numColumns = 1;
    columnTracks[0] = rows[0].track;
}

void LevelDisplayLayout::layOutColumns (int numChannels, int frontChannels)
{
    numRows = numChannels;
    // A layout of front channels alone, such as L R C, needs no second column.
    numColumns = frontChannels < numChannels ? 2 : 1;
    const std::array<int, 2> columnStart { 0, frontChannels };
    const auto rowsPerColumn = juce::jmax (frontChannels, numChannels - frontChannels);
    // The fuller column sets the pitch for both, so their rows line up. Four rows give 48 / 4 =
    // 12; three or fewer reach the limit of 16.
    const auto pitch = juce::jmin (maxRowPitch, rowsHeight / (float) rowsPerColumn);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto column = channel < frontChannels ? 0 : 1;
        const auto x = columnLeft[column];
        const auto y = firstRowTop + pitch * (float) (channel - columnStart[(size_t) column]);
        // Centres the text box on the thinner track: with y = 532 and pitch 12 it starts at 532 +
        // 3 - 6 = 529.
        const auto textTop = y + surroundTrackHeight / 2.0f - pitch / 2.0f;
        const auto trackX = x + letterWidth;

        rows[(size_t) channel] = { { x, textTop, letterWidth, pitch },
                                   { trackX, y, trackWidth, surroundTrackHeight },
                                   { trackX + trackWidth + numberGap, textTop, numberWidth, pitch },
                                   10.0f, 10.0f, 2.0f };
    }

    for (int column = 0; column < numColumns; ++column)
        columnTracks[(size_t) column] = rows[(size_t) columnStart[(size_t) column]].track;
}

void LevelDisplayLayout::layOutImmersive (const SpeakerLayout& speakers)
{
    numRows = speakers.size();

    // shown[i] is the channel at display position i. The stable sort keeps channels of equal rank
    // in channel order.
    std::array<int, MeterSnapshot::maxChannels> shown {};
    std::iota (shown.begin(), shown.begin() + numRows, 0);
    std::stable_sort (shown.begin(), shown.begin() + numRows,
                      [&] (int a, int b) { return displayRank (speakers[a]) < displayRank (speakers[b]); });

    // Each tier starts a column of its own when that leaves no more than four
    // columns; otherwise the rows simply fill four columns in display order.
    std::array<int, MeterSnapshot::maxChannels> columnOf {}, rowOf {};
    const auto placeInColumns = [&] (bool byTier)
    {
        // Starting with a full row count makes the first channel open column 0.
        int column = -1, row = immersiveRowsPerColumn, tier = -1;

        for (int i = 0; i < numRows; ++i)
        {
            const auto channelTier = tierOf (displayRank (speakers[shown[(size_t) i]]));

            if (row == immersiveRowsPerColumn || (byTier && channelTier != tier))
            {
                ++column;
                row = 0;
            }

            tier = channelTier;
            columnOf[(size_t) shown[(size_t) i]] = column;
            rowOf[(size_t) shown[(size_t) i]] = row++;
        }

        return column + 1;
    };

    // A 7.1.4 layout has tiers of 4, 4 and 4 and takes three columns. A 9.1.6 layout has 4, 6 and
    // 6, which would take 1 + 2 + 2 = 5, so the second pass overwrites every place and fills four
    // columns with the 16 rows.
    numColumns = placeInColumns (true);
    if (numColumns > maxColumns)
        numColumns = placeInColumns (false);

    const auto pitch = rowsHeight / (float) immersiveRowsPerColumn;
    // Three columns are (358 - 20) / 3 = 112.7 wide with tracks of 56.7; four are 82 wide with
    // tracks of 26.
    const auto columnWidth = (immersiveRight - immersiveLeft - immersiveColumnGap * (float) (numColumns - 1)) / (float) numColumns;
    const auto trackWidth = columnWidth - immersiveLetterWidth - numberGap - immersiveNumberWidth;

    for (int channel = 0; channel < numRows; ++channel)
    {
        const auto x = immersiveLeft + (columnWidth + immersiveColumnGap) * (float) columnOf[(size_t) channel];
        const auto y = firstRowTop + pitch * (float) rowOf[(size_t) channel];
        const auto textTop = y + surroundTrackHeight / 2.0f - pitch / 2.0f;
        const auto trackX = x + immersiveLetterWidth;

        rows[(size_t) channel] = { { x, textTop, immersiveLetterWidth, pitch },
                                   { trackX, y, trackWidth, surroundTrackHeight },
                                   { trackX + trackWidth + numberGap, textTop, immersiveNumberWidth, pitch },
                                   immersiveTextHeight, immersiveTextHeight, 2.0f };
        // Each row overwrites its column's entry. Tracks in one column share x and width, so any
        // of them serves to place the scale horizontally.
        columnTracks[(size_t) columnOf[(size_t) channel]] = rows[(size_t) channel].track;
    }
}
