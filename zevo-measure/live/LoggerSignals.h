#pragma once

/** The signals a running logger answers: SIGHUP asks it to open its files
    again (after a log rotation), SIGTERM and SIGINT to end cleanly. The
    handlers only note them; the logger looks at the notes as it runs. */
namespace LoggerSignals
{
    void install();

    /** Whether SIGHUP came since the last call. */
    bool takeReopenRequest();

    bool isEndRequested();
}
