/*
 * Ranks exit codes by severity, because their numeric order differs: verdictFailed is 4 yet yields
 * to fileNotMeasured, which is 1.
 */
#include "ExitStatus.h"

namespace
{
    int severity (int status)
    {
        switch (status)
        {
            case ExitStatus::allMeasured:     return 0;
            case ExitStatus::verdictFailed:   return 1;
            case ExitStatus::fileNotMeasured: return 2;
            default:                          return 3;
        }
    }
}

int ExitStatus::moreSerious (int status, int other)
{
    return severity (other) > severity (status) ? other : status;
}
