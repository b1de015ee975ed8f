#pragma once

#include "MeterPaintState.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** The parts of the window whose content changes while the meter runs. Each
    part has an area on the design canvas and a key made of what it shows
    there; a refresh repaints a part only when its key differs from the one it
    had when it was last drawn, so an unchanged reading is never drawn again. */
class MeterRegions
{
public:
    /** Changed parts of one group are repainted as one box around them: every
        separate area in a repaint makes each shape drawn in it dearer to clip. */
    enum class Group { canvas, status, footer, integratedCard, loudnessCard, targetCard, levels, graphs, distribution };

    /** A part of the window and what it shows. */
    struct Region
    {
        Group group;
        juce::Rectangle<float> area;
        juce::String key;
    };

    /** Every part with its current content. A change of a setting or of the
        input layout changes the part that covers the whole canvas. */
    static std::vector<Region> describe (const MeterPaintState&);

    /** The design-canvas areas whose content differs from what was recorded
        last time, one box per group; records the new content. The first call
        returns every area. */
    juce::Array<juce::Rectangle<float>> takeChangedAreas (const MeterPaintState&);

private:
    std::vector<juce::String> drawnKeys;
};
