/*
 * Starts a program with its standard output on a pipe, collects that output against a deadline and
 * reports how the program ended. start() sets both pid and outputPipe or neither, and the other
 * methods need a start() that returned true. Read before waiting: a child that fills the pipe
 * blocks until somebody reads, so waiting first could last forever.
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

WorkerProcess::~WorkerProcess()
{
    if (pid > 0)
    {
        ::kill (pid, SIGKILL);
        waitForExit();
    }

    if (outputPipe >= 0)
        ::close (outputPipe);
}

bool WorkerProcess::start (const juce::String& program, const juce::StringArray& arguments)
{
    int pipeEnds[2];

    if (::pipe2 (pipeEnds, O_CLOEXEC) != 0)
        return false;

    std::vector<std::string> texts { program.toStdString() };
    for (const auto& argument : arguments)
        texts.push_back (argument.toStdString());

    // The pointers lead into texts, which must be complete by now: adding another string could
    // move them all.
    std::vector<char*> argv;
    for (auto& text : texts)
        argv.push_back (text.data());
    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, pipeEnds[1], STDOUT_FILENO);
    const int spawnError = posix_spawn (&pid, texts.front().c_str(), &actions, nullptr, argv.data(), environ);
    // The parent's copy of the write end is closed next, or read() would never report the end of
    // the output.
    posix_spawn_file_actions_destroy (&actions);
    ::close (pipeEnds[1]);

    if (spawnError != 0)
    {
        pid = -1;
        ::close (pipeEnds[0]);
        return false;
    }

    outputPipe = pipeEnds[0];
    return true;
}

std::optional<juce::String> WorkerProcess::readAllOutput (double timeLimitSeconds)
{
    juce::MemoryOutputStream text;
    char buffer[65536];
    const auto deadlineMs = juce::Time::getMillisecondCounterHiRes() + timeLimitSeconds * 1000.0;

    for (;;)
    {
        const auto remainingMs = deadlineMs - juce::Time::getMillisecondCounterHiRes();
        pollfd output { outputPipe, POLLIN, 0 };

        if (remainingMs <= 0.0)
            return std::nullopt;

        // Rounded up, because 0.4 ms cut to 0 would make poll() return at once, over and over,
        // until the deadline.
        if (::poll (&output, 1, (int) std::ceil (remainingMs)) == 0)
            continue;

        const auto count = ::read (outputPipe, buffer, sizeof (buffer));

        if (count > 0)
            text.write (buffer, (size_t) count);
        else if (count == 0 || errno != EINTR)
            break;
    }

    return text.toUTF8();
}

juce::String WorkerProcess::waitForExit()
{
    int state = 0;

    while (::waitpid (pid, &state, 0) < 0)
        if (errno != EINTR)
            return "could not be waited for";

    // The system may give a reaped pid to another process, which the destructor must not kill.
    pid = -1;

    if (WIFEXITED (state))
        return WEXITSTATUS (state) == 0 ? juce::String() : "ended with status " + juce::String (WEXITSTATUS (state));

    return "was stopped by signal " + juce::String (WTERMSIG (state)) + " (" + juce::String::fromUTF8 (::strsignal (WTERMSIG (state))) + ")";
}
