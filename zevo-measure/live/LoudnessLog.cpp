/*
 * Writes the log lines to the files of their day and keeps going when the disk does not. write()
 * opens the right file if needed, appends, and then tells the outcome through stop() or resume(),
 * which share stopped so that only a change is reported. Nothing is queued: a line that fails is
 * dropped, and the next one tries anew.
 */
#include "LoudnessLog.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace
{
    /** Makes a folder and the folders above it that are missing. */
    bool makeFolders (const std::string& path)
    {
        // Searching from 1 skips a leading slash. For "/var/log/x" it makes "/var", "/var/log" and
        // then, with slash at npos, the whole path.
        for (auto slash = path.find ('/', 1); ; slash = path.find ('/', slash + 1))
        {
            if (mkdir (path.substr (0, slash).c_str(), 0755) != 0 && errno != EEXIST)
                return false;

            if (slash == std::string::npos)
                break;
        }

        struct stat info {};

        if (stat (path.c_str(), &info) != 0)
            return false;

        // start() prints errno, and EEXIST or a leftover value would mislead when the path is a
        // file.
        errno = ENOTDIR;
        return S_ISDIR (info.st_mode);
    }
}

LoudnessLog::LoudnessLog (std::string folderToUse, std::ostream& messagesToUse)
    : folder (std::move (folderToUse)), messages (messagesToUse)
{
}

bool LoudnessLog::start (std::time_t now, std::string& problem)
{
    if (! makeFolders (folder))
    {
        problem = "cannot make the log folder " + folder + ": " + std::strerror (errno);
        return false;
    }

    if (openDayFile (seconds, LogLines::secondsFileName (now), LogLines::secondsHeader())
        && openDayFile (hours, LogLines::hoursFileName (now), LogLines::hoursHeader()) && seconds.sync() && hours.sync())
        return true;

    // The seconds file is tried first, so an empty error there means that the hours file failed.
    const auto& failed = seconds.getError().empty() ? hours : seconds;
    problem = "cannot write the log " + failed.getPath() + ": " + failed.getError();
    return false;
}

void LoudnessLog::writeSecond (const LogLines::Second& line)
{
    write (seconds, LogLines::secondsFileName (line.time), LogLines::secondsHeader(), LogLines::secondLine (line));
}

void LoudnessLog::writeHour (const LogLines::Hour& line)
{
    // Named by the start of the hour, so the hour from 23:00 goes into the file of its own day
    // even when written after midnight.
    if (write (hours, LogLines::hoursFileName (line.start), LogLines::hoursHeader(), LogLines::hourLine (line)))
        hours.sync();
}

void LoudnessLog::sync()
{
    if (seconds.isOpen() && ! seconds.sync())
        stop (seconds);
}

void LoudnessLog::reopen()
{
    seconds.close();
    hours.close();
}

bool LoudnessLog::write (AppendedLines& file, const std::string& name, const std::string& header, const std::string& line)
{
    if (! openDayFile (file, name, header) || ! file.append (line))
    {
        stop (file);
        return false;
    }

    resume();
    return true;
}

bool LoudnessLog::openDayFile (AppendedLines& file, const std::string& name, const std::string& header)
{
    const auto path = folder + "/" + name;

    if (file.isOpen() && file.getPath() == path)
        return true;

    // A file begun earlier in the day is continued; only an empty one gets the header.
    return file.open (path) && (! file.isEmpty() || file.append (header));
}

void LoudnessLog::stop (AppendedLines& file)
{
    if (! stopped)
        messages << "zevo-measure: logging stopped, cannot write " << file.getPath() << ": " << file.getError()
                 << "; it resumes when the log can be written again" << std::endl;

    // Opened again by the next line, which finds out whether there is room again.
    file.close();
    stopped = true;
}

void LoudnessLog::resume()
{
    if (stopped)
        messages << "zevo-measure: logging resumed" << std::endl;

    stopped = false;
}
