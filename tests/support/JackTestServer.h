#pragma once

#include "TestSignals.h"

#include <jack/jack.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// A real JACK server for tests: Debian's jackd with the dummy driver, under
// the test's own name, so no server of the user's is touched. The dummy
// driver runs in real time: each test plays seconds.
namespace jacktest
{
    /** Starts a program with its output thrown away and its errors appended
        to a file. It gets SIGTERM when the thread that started it ends, so a
        test that crashes leaves no server or program of its own behind. */
    inline pid_t spawn (const std::vector<std::string>& arguments, const std::string& errorsPath)
    {
        std::vector<char*> argv;
        for (const auto& argument : arguments)
            argv.push_back (const_cast<char*> (argument.c_str()));
        argv.push_back (nullptr);

        const auto parent = ::getpid();
        const auto pid = ::fork();

        if (pid == 0)
        {
            ::prctl (PR_SET_PDEATHSIG, SIGTERM);
            const int output = ::open ("/dev/null", O_WRONLY);
            const int errors = ::open (errorsPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);

            if (::getppid() == parent && output >= 0 && errors >= 0
                && ::dup2 (output, STDOUT_FILENO) >= 0 && ::dup2 (errors, STDERR_FILENO) >= 0)
                ::execvp (argv[0], argv.data());

            ::_exit (127);
        }

        return pid;
    }

    /** The exit status of a child, or -1 when it did not end within the time. */
    inline int waitForExit (pid_t pid, int timeoutMs = 10000)
    {
        int state = 0;
        const bool ended = testsignals::waitUntil ([&] { return ::waitpid (pid, &state, WNOHANG) == pid; }, timeoutMs);

        if (! ended)
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, &state, 0);
            return -1;
        }

        return WIFEXITED (state) ? WEXITSTATUS (state) : -1;
    }

    inline jack_client_t* openClient (const std::string& server, const char* name)
    {
        jack_status_t status {};
        return jack_client_open (name, (jack_options_t) (JackNoStartServer | JackServerName | JackUseExactName), &status,
                                 server.c_str());
    }

    /** jackd -d dummy under a name of its own, at 48 kHz with 1024-frame periods. */
    class DummyServer
    {
    public:
        DummyServer (std::string serverName, std::string errorsPath, int captureChannels = 2)
            : name (std::move (serverName)), errors (std::move (errorsPath)), capture (captureChannels) {}

        ~DummyServer() { stop(); }

        bool start()
        {
            pid = spawn ({ "jackd", "--no-realtime", "-n", name, "-d", "dummy", "-r", "48000", "-p", "1024",
                           "-C", std::to_string (capture) }, errors);
            return pid > 0 && testsignals::waitUntil ([this]
            {
                auto* probe = openClient (name, "zevo-test-probe");
                return probe != nullptr && jack_client_close (probe) == 0;
            });
        }

        /** Ends the server; its clients see it go away. A server that does
            not end cleanly would stay listed in JACK's shared table of
            servers, which holds eight. */
        void stop()
        {
            if (pid <= 0)
                return;

            ::kill (pid, SIGTERM);
            waitForExit (pid);
            pid = -1;
        }

        const std::string name;

    private:
        const std::string errors;
        const int capture;
        pid_t pid = -1;
    };

    /** The server's name: the test's own, so a server left behind by a test
        that crashed is replaced by the next run of the same test. */
    std::string serverNameOfThisTest()
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        auto name = std::string ("zevo-test-") + test->test_suite_name() + "." + test->name();
        std::replace (name.begin(), name.end(), '/', '.');
        return name;
    }

    // Waiting for the server, the probe would print libjack's complaints.
    void quietJack (const char*) {}
}
