/*
 * Runs the measuring tool as a child process against a dummy JACK server and judges it from
 * outside: by its CSV logs, its messages and its exit status. The fixture picks the server and the
 * paths, and a test starts the server before it calls startLogger. The waiting helpers then poll
 * the files the logger writes, and stopLogger ends it and returns its status. The last tests skip
 * startLogger and spawn command lines that must fail at once.
 */
#include "AudioFileFolder.h"
#include "JackTestPlayer.h"

#include <ctime>

// zevo-measure --jack on a real JACK server.
namespace
{
    using namespace jacktest;

    constexpr double rate = 48000.0;

    /** The lines of a log file after its header. */
    juce::StringArray linesOf (const juce::File& file)
    {
        // Without trimEnd the newline that ends the file would count as one more, empty line. A
        // file that does not exist yet reads as empty and gives no lines, so callers may poll
        // before the logger has made it.
        auto lines = juce::StringArray::fromLines (file.loadFileAsString().trimEnd());
        lines.remove (0);
        return lines;
    }

    juce::String field (const juce::String& line, int index)
    {
        // Indexes count from 0, and empty fields between commas keep their place. An index past
        // the last field gives an empty string, which reads as the number 0.
        return juce::StringArray::fromTokens (line, ",", "")[index];
    }

    /** A test that reads a day's or an hour's files waits out the last seconds of an hour. */
    void stayWithinOneHour (int seconds)
    {
        // With 30 seconds asked for, a start at 3580 s into the hour is past 3570, so the test
        // sleeps 21 s and goes on one second into the next hour. A start at 3500 s does not wait.
        const auto intoHour = std::time (nullptr) % 3600;
        if (intoHour > 3600 - seconds)
            juce::Thread::sleep ((int) (3601 - intoHour) * 1000);
    }

}

class LiveLogger : public AudioFileFolder
{
protected:
    void SetUp() override
    {
        AudioFileFolder::SetUp();
        // These handlers count for this process alone; the spawned logger has its own copy of the
        // JACK library.
        jack_set_error_function (quietJack);
        jack_set_info_function (quietJack);
        server = std::make_unique<DummyServer> (serverNameOfThisTest(), folder.getChildFile ("jackd.txt").getFullPathName().toStdString());
        // The logger's command line names no server; this variable is what leads a JACK client to
        // the test's own server instead of the default one.
        setenv ("JACK_DEFAULT_SERVER", server->name.c_str(), 1);
        logFolder = folder.getChildFile ("log");
        errors = folder.getChildFile ("errors.txt");
    }

    void TearDown() override
    {
        // Still positive only if a test ended before stopLogger, as a failed ASSERT makes it do.
        // The logger is dealt with before its server and folder go.
        if (logger > 0)
            waitForExit (logger, 0);

        server.reset();
        unsetenv ("JACK_DEFAULT_SERVER");
        AudioFileFolder::TearDown();
    }

    void startLogger (const std::string& sources, std::vector<std::string> more = {})
    {
        std::vector<std::string> arguments { ZEVO_MEASURE_PATH, "--jack", sources, "--log", logFolder.getFullPathName().toStdString() };
        arguments.insert (arguments.end(), more.begin(), more.end());
        logger = spawn (arguments, errors.getFullPathName().toStdString());
        ASSERT_GT (logger, 0);
    }

    /** Ends the logger as systemd does; its exit status. */
    int stopLogger()
    {
        ::kill (logger, SIGTERM);
        const int status = waitForExit (logger);
        // The process has been waited for, so TearDown must not wait for the same id again.
        logger = -1;
        return status;
    }

    bool waitForMessage (const juce::String& text, int timeoutMs = 10000)
    {
        // Searches everything written so far, so a message that came before the call counts too.
        // Wait for a text that has not yet appeared if it is to mark a new event.
        return testsignals::waitUntil ([&] { return errors.loadFileAsString().contains (text); }, timeoutMs);
    }

    /** The files of the current UTC day. */
    juce::File dayFile (const char* ending = ".csv") const
    {
        // The name follows the clock at each call: after midnight UTC the same call names another
        // file. Tests that compare several reads therefore call stayWithinOneHour first.
        const auto now = std::time (nullptr);
        std::tm parts {};
        gmtime_r (&now, &parts);
        char day[16];
        std::strftime (day, sizeof (day), "%Y-%m-%d", &parts);
        return logFolder.getChildFile (juce::String (day) + ending);
    }

    juce::File hoursFile() const { return dayFile ("-hours.csv"); }

    bool waitForLines (int count, int timeoutMs = 15000)
    {
        // Counts all lines of the day's file after its header, also those written before the call.
        // To wait for new lines, add to a count taken earlier.
        return testsignals::waitUntil ([&] { return linesOf (dayFile()).size() >= count; }, timeoutMs);
    }

    std::unique_ptr<DummyServer> server;
    juce::File logFolder, errors;
    // Above 0 only while a logger started by startLogger has not been waited for.
    pid_t logger = -1;
};

TEST_F (LiveLogger, LogsThePlayedFilesLoudnessAsTheToolMeasuresTheFile)
{
    stayWithinOneHour (30);
    ASSERT_TRUE (server->start());

    const auto audio = programmeBetweenSilences (rate);
    // The same samples go to a file and to the player, so the tool's reading of the file is the
    // reference for the live log.
    const auto file = writeWav ("played.wav", audio, rate);
    // The player's ports have to exist before the logger starts, since a port name it cannot find
    // makes it exit with an error.
    Player player (server->name, audio);
    ASSERT_TRUE (player.isOpen());
    startLogger ("zevo-test-player:out_1,zevo-test-player:out_2", { "--alarm", "-16" });
    ASSERT_TRUE (testsignals::waitUntil ([&] { return player.hasPlayedAll(); }, 20000)) << errors.loadFileAsString();
    // The logger hears more silence than the file holds, but integrated loudness gates silence
    // out, so both readings can still agree within 0.1.
    juce::Thread::sleep (1500);
    ASSERT_EQ (stopLogger(), 0) << errors.loadFileAsString();

    const auto measured = firstJsonObject (runTool ({ "--json", file.getFullPathName() }).output);
    const auto expected = (double) measured["integratedLufs"];
    const auto seconds = linesOf (dayFile());
    ASSERT_GE (seconds.size(), 8);
    // Field 4 is the integrated loudness so far; only the last line covers the whole programme.
    EXPECT_NEAR (field (seconds[seconds.size() - 1], 4).getDoubleValue(), expected, 0.1);
    EXPECT_TRUE (seconds.joinIntoString ("\n").contains (",ALARM")) << "short-term passed -16 LUFS";

    const auto hours = linesOf (hoursFile());
    // One line, because the run stays within one hour; a run across the hour would split the
    // programme over two.
    ASSERT_EQ (hours.size(), 1);
    EXPECT_NEAR (field (hours[0], 1).getDoubleValue(), expected, 0.1);
    EXPECT_NEAR (field (hours[0], 3).getDoubleValue(), (double) measured["truePeakMaxDbtp"], 0.1);
}

TEST_F (LiveLogger, ConnectsAgainWhenTheServerComesBackAndCountsTheSecondsLost)
{
    stayWithinOneHour (40);
    ASSERT_TRUE (server->start());
    startLogger ("system:capture_1,system:capture_2");
    ASSERT_TRUE (waitForLines (2)) << errors.loadFileAsString();

    server->stop();
    ASSERT_TRUE (waitForMessage ("the JACK server went away"));
    juce::Thread::sleep (5000);
    ASSERT_TRUE (server->start());
    ASSERT_TRUE (waitForMessage ("connected to the JACK server again"));
    // Counted after the reconnection, so lines from before the outage cannot satisfy the wait
    // below.
    const int linesBefore = linesOf (dayFile()).size();
    EXPECT_TRUE (waitForLines (linesBefore + 2)) << "logging goes on";
    ASSERT_EQ (stopLogger(), 0);

    const auto hours = linesOf (hoursFile());
    ASSERT_EQ (hours.size(), 1);
    // Field 6 counts lost seconds: the server is away for at least the 5 s slept, and 4 leaves
    // room for where the second boundaries fall.
    EXPECT_GE (field (hours[0], 6).getIntValue(), 4) << hours[0];
    EXPECT_GE (field (hours[0], 5).getIntValue(), 3) << "the dummy driver's inputs are silent";
}

TEST_F (LiveLogger, RotatedAwayOrFullTheLogKeepsWholeLinesAndResumes)
{
    stayWithinOneHour (40);
    ASSERT_TRUE (server->start());
    startLogger ("system:capture_1");
    ASSERT_TRUE (waitForLines (2)) << errors.loadFileAsString();

    // logrotate moves the file away and signals; the new file is a full disk.
    const auto rotated = logFolder.getChildFile ("rotated.csv");
    // A rename does not disturb an open file: until SIGHUP the logger goes on writing to the moved
    // one, which must still end in a whole line.
    ASSERT_TRUE (dayFile().moveFileTo (rotated));
    // Opening /dev/full succeeds and each write to it fails with ENOSPC, so the logger meets the
    // full disk when it writes, not when it opens.
    ASSERT_TRUE (juce::File ("/dev/full").createSymbolicLink (dayFile(), true));
    ::kill (logger, SIGHUP);
    ASSERT_TRUE (waitForMessage ("logging stopped, cannot write"));

    // Removes only the link, which frees the day's name for a regular file.
    ASSERT_TRUE (dayFile().deleteFile());
    ASSERT_TRUE (waitForMessage ("logging resumed"));
    // The earlier lines moved away with the rotated file, so these two are new.
    ASSERT_TRUE (waitForLines (2));
    ASSERT_EQ (stopLogger(), 0);

    for (const auto& file : { rotated, dayFile() })
    {
        const auto text = file.loadFileAsString();
        EXPECT_TRUE (text.startsWith ("time,momentary_lufs,")) << file.getFileName();
        EXPECT_TRUE (text.endsWith ("\n")) << file.getFileName();
        for (const auto& line : linesOf (file))
            EXPECT_EQ (juce::StringArray::fromTokens (line, ",", "").size(), 6) << line;
    }
}

struct BadStart
{
    const char* name;
    bool serverRunning;
    std::vector<std::string> arguments; // after the tool; LOG stands for the log folder
    // In these cases 2 answers a command line that is refused, and 5 a valid one that fails on the
    // server, a port or the log folder.
    int exitStatus;
    const char* message;
};

void PrintTo (const BadStart& c, std::ostream* os) { *os << c.name; }

// LiveLogger is a plain fixture, so the parameter comes in through WithParamInterface; set-up and
// tear-down stay the same.
class LiveLoggerBadStart : public LiveLogger, public ::testing::WithParamInterface<BadStart> {};

TEST_P (LiveLoggerBadStart, EndsAtOnceWithAMessage)
{
    const auto& param = GetParam();
    if (param.serverRunning)
    {
        ASSERT_TRUE (server->start());
    }

    // A regular file in the place of a parent folder makes it impossible to create a-file/log.
    folder.getChildFile ("a-file").replaceWithText ("not a folder");
    std::vector<std::string> arguments { ZEVO_MEASURE_PATH };
    for (const auto& argument : param.arguments)
        arguments.push_back (argument == "LOG" ? logFolder.getFullPathName().toStdString()
                             : argument == "FILE/LOG" ? folder.getChildFile ("a-file/log").getFullPathName().toStdString()
                                                      : argument);

    // Kept out of the logger member, as the test itself waits for the exit and TearDown has
    // nothing left to end.
    const auto pid = spawn (arguments, errors.getFullPathName().toStdString());
    ASSERT_GT (pid, 0);
    EXPECT_EQ (waitForExit (pid), param.exitStatus);
    EXPECT_TRUE (errors.loadFileAsString().contains (param.message)) << errors.loadFileAsString();
}

INSTANTIATE_TEST_SUITE_P (Cases, LiveLoggerBadStart, ::testing::Values (
    BadStart { "NoServer", false, { "--jack", "system:capture_1", "--log", "LOG" }, 5, "no JACK server is running" },
    BadStart { "UnknownPort", true, { "--jack", "system:capture_1,nobody:out", "--log", "LOG" }, 5, "no JACK port named nobody:out" },
    BadStart { "LogFolderUnderAFile", true, { "--jack", "system:capture_1", "--log", "FILE/LOG" }, 5, "cannot make the log folder" },
    BadStart { "NoLogFolder", false, { "--jack", "system:capture_1" }, 2, "--jack needs --log DIR" },
    BadStart { "NineSources", false, { "--jack", "a:1,a:2,a:3,a:4,a:5,a:6,a:7,a:8,a:9", "--log", "LOG" }, 2,
               "9 sources make no layout the meter measures" },
    BadStart { "SeventeenSources", false,
               { "--jack", "a:1,a:2,a:3,a:4,a:5,a:6,a:7,a:8,a:9,a:10,a:11,a:12,a:13,a:14,a:15,a:16,a:17", "--log", "LOG" }, 2,
               "--jack takes 1 to 16" },
    BadStart { "LayoutOfAnotherCount", false, { "--jack", "a:1,a:2", "--layout", "L,R,C", "--log", "LOG" }, 2, "names no order of 2" }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });
