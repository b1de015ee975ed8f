#pragma once

#include <cstdint>
#include <ctime>
#include <string>

/** The text of the logger's files: one line per second of the day's file,
    one summary line per hour of the day's hours file, and their headers.
    Levels have two decimals; a level of -inf is an empty field. */
namespace LogLines
{
    struct Second
    {
        std::time_t time = 0;
        float momentaryLufs = 0.0f;
        float shortTermLufs = 0.0f;
        float truePeakDbtp = 0.0f;
        float hourIntegratedLufs = 0.0f;
        bool alarm = false;
    };

    struct Hour
    {
        std::time_t start = 0;
        double integratedLufs = 0.0;
        double loudnessRangeLu = 0.0;
        float maxTruePeakDbtp = 0.0f;
        float maxShortTermLufs = 0.0f;
        std::uint64_t silentSeconds = 0;
        std::uint64_t lostSeconds = 0;
    };

    /** The value of the alarm field on a line whose short-term loudness passed the threshold. */
    constexpr const char* alarmText = "ALARM";

    std::string secondsHeader();
    std::string hoursHeader();
    std::string secondLine (const Second&);
    std::string hourLine (const Hour&);

    /** 2026-12-16T05:31:07Z */
    std::string isoTime (std::time_t);

    /** The files of the UTC day of a time: "2026-12-16.csv" and "2026-12-16-hours.csv". */
    std::string secondsFileName (std::time_t);
    std::string hoursFileName (std::time_t);
}
