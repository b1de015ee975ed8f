/*
 * Reads the process's standard input and counts the bytes itself, which gives the position that a
 * pipe cannot tell.
 */
#include "StandardInputStream.h"

#include <cerrno>
#include <unistd.h>

int StandardInputStream::read (void* destBuffer, int maxBytesToRead)
{
    ssize_t count = 0;

    do
        count = ::read (STDIN_FILENO, destBuffer, (size_t) juce::jmax (0, maxBytesToRead));
    while (count < 0 && errno == EINTR);

    // A request for no bytes also returns 0 and must not pass for the end; a read error does end
    // the stream.
    exhausted = count <= 0 && maxBytesToRead > 0;
    position += juce::jmax ((ssize_t) 0, count);
    return (int) juce::jmax ((ssize_t) 0, count);
}
