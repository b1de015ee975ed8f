/*
 * Gathers ten readings into one second; clear() must come before the next second's first
 * addStep(), as steps is the index written to.
 */
#include "LoggedSecond.h"

#include <algorithm>

void LoggedSecond::clear()
{
    truePeak = MeterSnapshot::negativeInfinity;
    steps = 0;
}

void LoggedSecond::addStep (const MeterSnapshot& reading)
{
    momentary[(size_t) steps] = reading.momentaryLufs;
    shortTerm[(size_t) steps] = reading.shortTermLufs;
    truePeak = std::max (truePeak, reading.intervalTruePeakDbtp);
    ++steps;
}

float LoggedSecond::getMaxShortTermLufs() const
{
    return *std::max_element (shortTerm.begin(), shortTerm.end());
}

// One step at -70 LUFS or above is enough to make it not silent.
bool LoggedSecond::isSilent() const
{
    return *std::max_element (momentary.begin(), momentary.end()) < -70.0f;
}
