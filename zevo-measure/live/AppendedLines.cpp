/*
 * Appends text to a file and cuts off whatever an incomplete write leaves. size follows the length
 * of the whole lines: open() takes it from the file and cuts back to the last newline, and
 * append() raises it only after a full write, so it is also the length to return to.
 */
#include "AppendedLines.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

AppendedLines::~AppendedLines()
{
    close();
}

bool AppendedLines::open (const std::string& pathToOpen)
{
    close();
    path = pathToOpen;
    descriptor = ::open (path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);

    if (descriptor < 0)
        return fail();

    struct stat info {};
    if (fstat (descriptor, &info) != 0)
        return fail();

    size = (long long) info.st_size;
    return cutAfterLastLine();
}

void AppendedLines::close()
{
    if (descriptor >= 0)
        ::close (descriptor);

    descriptor = -1;
    size = 0;
}

bool AppendedLines::append (const std::string& text)
{
    const auto written = ::write (descriptor, text.data(), text.size());

    if (written == (ssize_t) text.size())
    {
        size += (long long) written;
        return true;
    }

    // A short write sets no errno, so a full disk is given as the reason; errno is set again below
    // because truncating may have changed it.
    const int writeError = written < 0 ? errno : ENOSPC;

    if (written > 0 && ! truncateTo (size))
        return false;

    errno = writeError;
    return fail();
}

bool AppendedLines::sync()
{
    return fdatasync (descriptor) == 0 || fail();
}

bool AppendedLines::fail()
{
    error = std::strerror (errno);
    return false;
}

bool AppendedLines::truncateTo (long long length)
{
    if (ftruncate (descriptor, (off_t) length) != 0)
        return fail();

    size = length;
    return true;
}

bool AppendedLines::cutAfterLastLine()
{
    // Looks back from the end for the last newline, a block at a time.
    char block[4096];
    auto end = size;

    while (end > 0)
    {
        const auto start = end > (long long) sizeof (block) ? end - (long long) sizeof (block) : 0;
        const auto got = pread (descriptor, block, (size_t) (end - start), (off_t) start);

        if (got != (ssize_t) (end - start))
            return fail();

        // i is the length up to and including a newline: for "ab", a newline and "cd" it stops at
        // 3, and the file is cut from 5 to 3.
        for (auto i = got; i > 0; --i)
            if (block[i - 1] == '\n')
                return start + i == size || truncateTo (start + i);

        end = start;
    }

    return size == 0 || truncateTo (0);
}
