#pragma once

#include "LogLines.h"
#include "LoggedSecond.h"
#include "analysis/IntegratedLoudness.h"
#include "analysis/LoudnessRangeHistogram.h"

#include <ctime>

/** One UTC hour of the log: its integrated loudness and loudness range,
    gated as the meter gates them, its maxima, and the seconds that were
    silent or lost. Its memory does not grow with the seconds it takes. */
class LoudnessHour
{
public:
    static std::time_t startOf (std::time_t);

    /** Starts the hour that holds this time, from nothing. */
    void start (std::time_t);
    std::time_t getStart() const noexcept { return hourStart; }

    void addSecond (const LoggedSecond&);
    void addLostSecond() noexcept { ++lostSeconds; }

    float getIntegratedLufs() const;
    LogLines::Hour summary() const;

private:
    std::time_t hourStart = 0;
    IntegratedLoudness integrated;
    LoudnessRangeHistogram range;
    float maxTruePeak = MeterSnapshot::negativeInfinity;
    float maxShortTerm = MeterSnapshot::negativeInfinity;
    std::uint64_t silentSeconds = 0;
    std::uint64_t lostSeconds = 0;
};
