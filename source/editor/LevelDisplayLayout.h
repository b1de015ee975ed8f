#pragma once

#include "meter/MeterSnapshot.h"
#include "analysis/SpeakerLayout.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

/** Where the level display puts each channel on the design canvas. Mono and
    stereo keep their two wide rows (a mono window shows an empty second row);
    a surround layout has two columns of up to four narrower rows: the front
    channels and the LFE in the first, the surround channels in the second. An
    immersive layout (heights, or more than eight channels) has up to four
    columns of four rows: the front and the LFE, the speakers around the
    listener, the heights, each tier in columns of its own where they fit. */
class LevelDisplayLayout
{
public:
    /** One channel's row: its letter, the bar's track and the peak number. */
    struct Row
    {
        juce::Rectangle<float> letter;
        juce::Rectangle<float> track;
        juce::Rectangle<float> number;
        float letterHeight;   // drawn at exactly this height
        float numberHeight;   // a caption height
        float trackCorner;
    };

    explicit LevelDisplayLayout (const SpeakerLayout&);

    int getNumRows() const noexcept { return numRows; }
    const Row& getRow (int channel) const { return rows[(size_t) channel]; }

    /** The tracks under which a dB scale is written: one per column. */
    int getNumColumns() const noexcept { return numColumns; }
    juce::Rectangle<float> getColumnTrack (int column) const { return columnTracks[(size_t) column]; }

    /** Top of the scale's labels. */
    static constexpr float scaleTop = 579.0f;

private:
    void layOutStereo();
    void layOutColumns (int numChannels, int frontChannels);
    void layOutImmersive (const SpeakerLayout&);

    static constexpr int maxColumns = 4;

    std::array<Row, MeterSnapshot::maxChannels> rows {};
    std::array<juce::Rectangle<float>, maxColumns> columnTracks {};
    int numRows = 0;
    int numColumns = 1;
};
