#pragma once

#include "HistoryPoints.h"
#include "MeterSettings.h"
#include "MeterSnapshot.h"
#include "MeterStatus.h"

/** What the window shows at one refresh, taken from the meter at once: the
    readings, the history the graphs show, the settings, the status and the
    number of input channels. Every painter draws from this value alone, so a
    picture of a measurement needs no running meter. */
struct MeterFrame
{
    MeterSnapshot readings;
    HistoryPoints history;
    MeterSettings settings;
    MeterStatus status;
    int inputChannels = 2;
};
