/*
 * Turns readings into the comma-separated lines, headers and file names of the log, all with UTC
 * times. The fields of secondLine() and hourLine() must keep the order of the names in their
 * headers, since a reader has nothing else to tell them apart.
 */
#include "LogLines.h"

#include <cmath>
#include <cstdio>

namespace
{
    // A value that is not finite, NaN included, gives an empty field; -23.456 gives "-23.46".
    std::string level (double value)
    {
        if (! std::isfinite (value))
            return {};

        char text[32];
        std::snprintf (text, sizeof (text), "%.2f", value);
        return text;
    }

    std::string formatUtc (std::time_t time, const char* format)
    {
        std::tm parts {};
        gmtime_r (&time, &parts);
        char text[64];
        // strftime() returns the length it wrote, or 0 when the text does not fit, which gives an
        // empty string.
        return std::string (text, std::strftime (text, sizeof (text), format, &parts));
    }
}

namespace LogLines
{
    std::string secondsHeader()
    {
        return "time,momentary_lufs,short_term_lufs,true_peak_dbtp,hour_integrated_lufs,alarm\n";
    }

    std::string hoursHeader()
    {
        return "hour,integrated_lufs,loudness_range_lu,max_true_peak_dbtp,max_short_term_lufs,silent_s,lost_s\n";
    }

    std::string secondLine (const Second& s)
    {
        // Without an alarm the last field stays empty but its comma remains, so the line still has
        // six fields.
        return isoTime (s.time) + "," + level (s.momentaryLufs) + "," + level (s.shortTermLufs) + ","
               + level (s.truePeakDbtp) + "," + level (s.hourIntegratedLufs) + "," + (s.alarm ? alarmText : "") + "\n";
    }

    std::string hourLine (const Hour& h)
    {
        return isoTime (h.start) + "," + level (h.integratedLufs) + "," + level (h.loudnessRangeLu) + ","
               + level (h.maxTruePeakDbtp) + "," + level (h.maxShortTermLufs) + "," + std::to_string (h.silentSeconds)
               + "," + std::to_string (h.lostSeconds) + "\n";
    }

    std::string isoTime (std::time_t time)
    {
        return formatUtc (time, "%Y-%m-%dT%H:%M:%SZ");
    }

    std::string secondsFileName (std::time_t time)
    {
        return formatUtc (time, "%Y-%m-%d.csv");
    }

    std::string hoursFileName (std::time_t time)
    {
        return formatUtc (time, "%Y-%m-%d-hours.csv");
    }
}
