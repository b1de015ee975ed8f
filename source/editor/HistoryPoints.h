#pragma once

#include "processor/ZEVOLoudnessProcessor.h"

#include <array>

/** A copy of the processor's history rings in time order, oldest point first. */
struct HistoryPoints
{
    static constexpr int capacity = ZEVOLoudnessProcessor::historyLength;

    std::array<float, capacity> momentary;
    std::array<float, capacity> shortTerm;
    int count = 0;

    /** Reads the point count once, then each point once; takes no lock. */
    static HistoryPoints read (const ZEVOLoudnessProcessor&);
};
