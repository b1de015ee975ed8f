#pragma once

#include "AppendedLines.h"
#include "LogLines.h"

#include <ostream>
#include <string>

/** The log folder: a file of seconds and a file of hours per UTC day, each
    with its header. A line that cannot be written (a full disk, a folder
    gone) stops the log with one message; the next line that can be written
    resumes it with another. Nothing is written half. */
class LoudnessLog
{
public:
    LoudnessLog (std::string folder, std::ostream& messages);

    /** Makes the folder if needed and opens the files of the day of now;
        false, with the reason in problem, when they cannot be written. */
    bool start (std::time_t now, std::string& problem);

    void writeSecond (const LogLines::Second&);
    void writeHour (const LogLines::Hour&);

    /** Puts the lines written so far on the disk. */
    void sync();

    /** Closes the files, to be opened again by the next line: after a log
        rotation moved them away. */
    void reopen();

    bool isStopped() const noexcept { return stopped; }

private:
    bool write (AppendedLines&, const std::string& name, const std::string& header, const std::string& line);
    bool openDayFile (AppendedLines&, const std::string& name, const std::string& header);
    void stop (AppendedLines&);
    void resume();

    std::string folder;
    std::ostream& messages;
    AppendedLines seconds, hours;
    bool stopped = false;
};
