#pragma once

#include "meter/MeterSnapshot.h"

#include <array>

/** What the ten 100 ms steps of one second of audio leave for the log: the
    loudness at each step's end and the true peak of the whole second. */
class LoggedSecond
{
public:
    static constexpr int stepsPerSecond = 10;

    void clear();

    /** Takes the reading that closed a step. */
    void addStep (const MeterSnapshot&);

    bool isComplete() const noexcept { return steps == stepsPerSecond; }

    /** The momentary and short-term loudness at each step's end, in LUFS. */
    const std::array<float, stepsPerSecond>& getMomentary() const noexcept { return momentary; }
    const std::array<float, stepsPerSecond>& getShortTerm() const noexcept { return shortTerm; }

    float getMomentaryLufs() const noexcept { return momentary.back(); }
    float getShortTermLufs() const noexcept { return shortTerm.back(); }
    float getMaxShortTermLufs() const;
    float getTruePeakDbtp() const noexcept { return truePeak; }

    /** Whether the momentary loudness stayed below the -70 LUFS gate all second. */
    bool isSilent() const;

private:
    std::array<float, stepsPerSecond> momentary {};
    std::array<float, stepsPerSecond> shortTerm {};
    float truePeak = MeterSnapshot::negativeInfinity;
    int steps = 0;
};
