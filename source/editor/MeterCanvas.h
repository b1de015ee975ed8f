#pragma once

#include "MeterPaintState.h"

#include <juce_graphics/juce_graphics.h>

#include <tuple>

/** The meter's picture at a window's size. The static background is drawn
    once on the design canvas; the chrome (what changes only with the size,
    the target, the graph window and the input layout) is rendered at the
    window's size by the first paint after one of them changed, so that other
    paints copy it and draw only the readings over it. */
class MeterCanvas
{
public:
    /** Draws the background. */
    MeterCanvas();

    /** What a paint of the frame reads, with this canvas's images. */
    MeterPaintState stateFor (const MeterFrame&, const MeterSnapshot::ChannelLevels& barLevelDb,
                              int graphWindowSeconds) const noexcept;

    /** Paints the frame at width x height, rendering the chrome again first when it no longer fits. */
    void paint (juce::Graphics&, const MeterFrame&, const MeterSnapshot::ChannelLevels& barLevelDb,
                int graphWindowSeconds, int width, int height);

    /** The static background, 1040 x 680: bands, dividers and frame. */
    const juce::Image& getBackgroundImage() const noexcept { return backgroundImage; }
    const juce::Image& getWindowChrome() const noexcept { return windowChrome; }

private:
    struct ChromeKey
    {
        int width = 0, height = 0;
        float target = 0.0f;
        int graphWindowSeconds = 0;
        juce::AudioChannelSet inputLayout;

        auto tied() const { return std::tie (width, height, target, graphWindowSeconds, inputLayout); }
        bool operator!= (const ChromeKey& other) const { return tied() != other.tied(); }
    };

    juce::Image backgroundImage;
    juce::Image windowChrome;
    juce::Image historyBackdrop;
    ChromeKey windowChromeKey;
};
