/*
 * Passes the calls of a JUCE output stream directly to POSIX calls on one descriptor, with no
 * buffer between, so its position is the descriptor's own file offset.
 */
#include "FileDescriptorOutputStream.h"

#include <cerrno>
#include <unistd.h>

FileDescriptorOutputStream::FileDescriptorOutputStream (int fileDescriptor)
    : descriptor (fileDescriptor)
{
}

FileDescriptorOutputStream::~FileDescriptorOutputStream()
{
    ::close (descriptor);
}

bool FileDescriptorOutputStream::setPosition (juce::int64 position)
{
    return ::lseek (descriptor, (off_t) position, SEEK_SET) == (off_t) position;
}

juce::int64 FileDescriptorOutputStream::getPosition()
{
    return (juce::int64) ::lseek (descriptor, 0, SEEK_CUR);
}

bool FileDescriptorOutputStream::write (const void* data, size_t numBytes)
{
    auto* bytes = static_cast<const char*> (data);

    while (numBytes > 0)
    {
        const auto written = ::write (descriptor, bytes, numBytes);

        // A call interrupted by a signal is made again. A short write moves on by what it took: of
        // 10 bytes with 4 written, the next round sends 6.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;

        bytes += written;
        numBytes -= (size_t) written;
    }

    return true;
}
