/*
 * Starts a child with posix_spawn and talks to it in lines over two pipes. Output gathers in
 * unread, which readMore fills and both readLine and readAllOutput draw from, so bytes that arrive
 * behind one line are kept for the next call. A successful start comes first; closeInput then
 * gives the child end of input, and waitForExit collects its status. The destructor kills and
 * collects a child that is still held.
 */
#include "WorkerProcess.h"

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
    /** Writes all the bytes, with SIGPIPE held back on this thread: a process
        that has ended makes the write fail instead of ending this one. */
    bool writeAll (int descriptor, const char* bytes, size_t size)
    {
        sigset_t pipeSignal, previous;
        sigemptyset (&pipeSignal);
        sigaddset (&pipeSignal, SIGPIPE);
        // Blocked, a SIGPIPE stays pending and the write returns EPIPE, which ends the loop below
        // with size above 0.
        pthread_sigmask (SIG_BLOCK, &pipeSignal, &previous);

        while (size > 0)
        {
            const auto written = ::write (descriptor, bytes, size);

            if (written < 0 && errno == EINTR)
                continue;

            if (written <= 0)
                break;

            bytes += written;
            size -= (size_t) written;
        }

        // A refused write left its SIGPIPE pending on this thread: take it.
        const timespec noWait {};
        while (sigtimedwait (&pipeSignal, nullptr, &noWait) == SIGPIPE) {}

        // The old mask comes back only after the pending signal is taken; the other way round,
        // SIGPIPE would be delivered here.
        pthread_sigmask (SIG_SETMASK, &previous, nullptr);
        return size == 0;
    }
}

WorkerProcess::~WorkerProcess()
{
    // A pid above 0 is a child not yet waited for, so its number cannot have passed to another
    // process. Waiting after the kill leaves no zombie.
    if (pid > 0)
    {
        ::kill (pid, SIGKILL);
        waitForExit();
    }

    closeInput();

    if (outputPipe >= 0)
        ::close (outputPipe);
}

bool WorkerProcess::start (const juce::String& program, const juce::StringArray& arguments)
{
    int inputEnds[2], outputEnds[2];

    if (::pipe2 (inputEnds, O_CLOEXEC) != 0)
        return false;

    if (::pipe2 (outputEnds, O_CLOEXEC) != 0)
    {
        ::close (inputEnds[0]);
        ::close (inputEnds[1]);
        return false;
    }

    std::vector<std::string> texts { program.toStdString() };
    for (const auto& argument : arguments)
        texts.push_back (argument.toStdString());

    // Pointers are taken once texts is complete, since a growing vector moves its strings.
    std::vector<char*> argv;
    for (auto& text : texts)
        argv.push_back (text.data());
    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    // The copies made by dup2 lack the close-on-exec flag, so the child keeps just these two pipe
    // ends.
    posix_spawn_file_actions_adddup2 (&actions, inputEnds[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2 (&actions, outputEnds[1], STDOUT_FILENO);
    const int spawnError = posix_spawn (&pid, texts.front().c_str(), &actions, nullptr, argv.data(), environ);
    // The child's ends are closed here next, spawned or not: while this process held the output's
    // write end, reading would never come to an end.
    posix_spawn_file_actions_destroy (&actions);
    ::close (inputEnds[0]);
    ::close (outputEnds[1]);

    if (spawnError != 0)
    {
        // A failed spawn may leave anything in pid, and the destructor kills whatever is above 0.
        pid = -1;
        ::close (inputEnds[1]);
        ::close (outputEnds[0]);
        return false;
    }

    inputPipe = inputEnds[1];
    outputPipe = outputEnds[0];
    return true;
}

bool WorkerProcess::send (const juce::String& line)
{
    const auto text = (line + "\n").toStdString();
    return inputPipe >= 0 && writeAll (inputPipe, text.data(), text.size());
}

void WorkerProcess::closeInput()
{
    if (inputPipe >= 0)
        ::close (inputPipe);

    // Makes a second call, such as the destructor's, do nothing, and makes send return false.
    inputPipe = -1;
}

WorkerProcess::Read WorkerProcess::readMore (double deadlineMs)
{
    char buffer[65536];

    for (;;)
    {
        const auto remainingMs = deadlineMs - juce::Time::getMillisecondCounterHiRes();
        pollfd output { outputPipe, POLLIN, 0 };

        // Checked before each read, so a process that writes without pause still runs into its
        // limit.
        if (remainingMs <= 0.0)
            return Read::timedOut;

        // Rounded up, as 0.4 ms cut to 0 would make poll return at once and the loop spin until
        // the deadline.
        if (::poll (&output, 1, (int) std::ceil (remainingMs)) == 0)
            continue;

        const auto count = ::read (outputPipe, buffer, sizeof (buffer));

        if (count > 0)
        {
            unread.append (buffer, (size_t) count);
            return Read::some;
        }

        if (count == 0 || errno != EINTR)
            return Read::closed;
    }
}

WorkerProcess::Answer WorkerProcess::readLine (double timeLimitSeconds)
{
    // One deadline for the whole line: pieces that trickle in do not extend it.
    const auto deadlineMs = juce::Time::getMillisecondCounterHiRes() + timeLimitSeconds * 1000.0;

    for (;;)
    {
        const auto* bytes = static_cast<const char*> (unread.getData());
        const auto* newline = unread.isEmpty() ? nullptr : static_cast<const char*> (std::memchr (bytes, '\n', unread.getSize()));

        if (newline != nullptr)
        {
            const auto length = (size_t) (newline - bytes);
            const auto line = juce::String::fromUTF8 (bytes, (int) length);
            // Takes the newline too: from "ab\ncd", length is 2, three bytes go and "cd" stays for
            // the next call.
            unread.removeSection (0, length + 1);
            return { line, false };
        }

        const auto read = readMore (deadlineMs);

        if (read != Read::some)
            return { std::nullopt, read == Read::timedOut };
    }
}

std::optional<juce::String> WorkerProcess::readAllOutput (double timeLimitSeconds)
{
    const auto deadlineMs = juce::Time::getMillisecondCounterHiRes() + timeLimitSeconds * 1000.0;

    for (;;)
    {
        const auto read = readMore (deadlineMs);

        if (read == Read::timedOut)
            return std::nullopt;

        if (read == Read::closed)
            break;
    }

    // Includes what earlier readLine calls left over.
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (unread.getData()), (int) unread.getSize());
    unread.reset();
    return text;
}

juce::String WorkerProcess::waitForExit()
{
    int state = 0;

    while (::waitpid (pid, &state, 0) < 0)
        if (errno != EINTR)
            return "could not be waited for";

    // Marks the child as collected; calling this again without a new start would make waitpid take
    // any child of this process.
    pid = -1;

    if (WIFEXITED (state))
        return WEXITSTATUS (state) == 0 ? juce::String() : "ended with status " + juce::String (WEXITSTATUS (state));

    return "was stopped by signal " + juce::String (WTERMSIG (state)) + " (" + juce::String::fromUTF8 (::strsignal (WTERMSIG (state))) + ")";
}
