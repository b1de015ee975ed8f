#pragma once

#include "HistoryPoints.h"
#include "MeterSettings.h"
#include "MeterSnapshot.h"
#include "MeterStatus.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** What the window shows at one refresh, taken from the meter at once: the
    readings, the history the graphs show, the settings, the status and the
    input's channel set. Every painter draws from this value alone, so a
    picture of a measurement needs no running meter. */
struct MeterFrame
{
    MeterSnapshot readings;
    HistoryPoints history;
    MeterSettings settings;
    MeterStatus status;
    juce::AudioChannelSet inputLayout = juce::AudioChannelSet::stereo();
};
