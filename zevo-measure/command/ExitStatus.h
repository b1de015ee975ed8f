#pragma once

/** How zevo-measure ends for one file, and for a run: the most serious of the
    ends of its files. */
struct ExitStatus
{
    enum Code
    {
        allMeasured = 0,
        fileNotMeasured = 1,
        usageError = 2,
        analysisFailed = 3,
        verdictFailed = 4,
        liveInputFailed = 5
    };

    /** The status that wins when files end differently: a failed analysis, then
        an unreadable file, then a failed verdict. */
    static int moreSerious (int status, int other);
};
