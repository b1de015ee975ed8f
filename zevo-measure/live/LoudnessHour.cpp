/*
 * Builds the summary of one clock hour from completed seconds. start() must set the hour before
 * seconds are added, and nothing here checks that a second belongs to it: the caller moves to the
 * next hour itself, after taking summary().
 */
#include "LoudnessHour.h"

#include "analysis/LoudnessUnits.h"

#include <algorithm>

std::time_t LoudnessHour::startOf (std::time_t time)
{
    // Unix time counts from midnight UTC without leap seconds, so 7384 becomes 7384 - 184 = 7200,
    // which is 02:00.
    return time - time % 3600;
}

void LoudnessHour::start (std::time_t time)
{
    hourStart = startOf (time);
    integrated.clear();
    range.clear();
    maxTruePeak = MeterSnapshot::negativeInfinity;
    maxShortTerm = MeterSnapshot::negativeInfinity;
    silentSeconds = 0;
    lostSeconds = 0;
}

void LoudnessHour::addSecond (const LoggedSecond& second)
{
    // Each step's momentary loudness closes a 400 ms gating block, each
    // short-term one gives the loudness range a value, as in the meter.
    for (const float lufs : second.getMomentary())
        integrated.addBlockEnergy (energyOfLoudness (lufs));

    for (const float lufs : second.getShortTerm())
        range.addShortTermEnergy (energyOfLoudness (lufs));

    maxTruePeak = std::max (maxTruePeak, second.getTruePeakDbtp());
    maxShortTerm = std::max (maxShortTerm, second.getMaxShortTermLufs());

    if (second.isSilent())
        ++silentSeconds;
}

float LoudnessHour::getIntegratedLufs() const
{
    return (float) integrated.integratedLufs();
}

LogLines::Hour LoudnessHour::summary() const
{
    return { hourStart, integrated.integratedLufs(), range.loudnessRange(), maxTruePeak, maxShortTerm, silentSeconds, lostSeconds };
}
