/*
 * Turns signals into flags that the running loop polls, since a handler may do little more than
 * set a volatile sig_atomic_t.
 */
#include "LoggerSignals.h"

#include <csignal>

namespace
{
    volatile std::sig_atomic_t reopenRequested = 0;
    volatile std::sig_atomic_t endRequested = 0;

    void noteReopen (int) { reopenRequested = 1; }
    void noteEnd (int) { endRequested = 1; }
}

namespace LoggerSignals
{
    void install()
    {
        std::signal (SIGHUP, noteReopen);
        std::signal (SIGTERM, noteEnd);
        std::signal (SIGINT, noteEnd);
    }

    // Several SIGHUPs between two calls count as one request.
    bool takeReopenRequest()
    {
        const bool requested = reopenRequested != 0;
        reopenRequested = 0;
        return requested;
    }

    bool isEndRequested()
    {
        return endRequested != 0;
    }
}
