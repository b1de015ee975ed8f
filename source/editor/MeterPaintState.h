#pragma once

#include "meter/MeterFrame.h"

#include <juce_graphics/juce_graphics.h>

/** Everything one paint of the meter reads. */
struct MeterPaintState
{
    const MeterFrame& frame;
    const juce::Image& backgroundImage;   // the pre-rendered 1040 x 680 background
    const MeterSnapshot::ChannelLevels& barLevelDb;
    int graphWindowSeconds;               // 10, 30 or 60
    const juce::Image* windowChrome = nullptr;  // the chrome rendered at the window's size, if there is one
    const juce::Image* historyBackdrop = nullptr;  // that chrome with the plots' gradients, if there is one
};
