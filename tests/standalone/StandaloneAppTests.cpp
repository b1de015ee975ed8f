/*
 * Runs the standalone meter with and without a dummy JACK server, both as session and window
 * objects inside the test process and as the installed program in a process of its own. In the
 * first case the steps run on a second thread while the message loop occupies the main one, and
 * they create, read and destroy the session through onMessageThread. The environment tells the app
 * which server to use, so a test sets it up before it makes a session or starts the program.
 */
#include "AudioFileFolder.h"
#include "JackTestPlayer.h"

#include "standalone/LiveSession.h"
#include "standalone/StandaloneContent.h"
#include "standalone/StandaloneWindow.h"

#include <cstdio>
#include <thread>

namespace
{
    using namespace jacktest;

    constexpr double rate = 48000.0;

    /** Runs the message loop on this, the message thread, while the steps run
        on another and wait as a user would. The loop runs once per process. */
    void runWithMessageLoop (const std::function<void()>& steps)
    {
        std::thread stepper ([&]
        {
            steps();
            // Comes after the steps, because onMessageThread can only finish while the loop is
            // still running.
            juce::MessageManager::getInstance()->stopDispatchLoop();
        });
        juce::MessageManager::getInstance()->runDispatchLoop();
        stepper.join();
    }

    /** Does what a click would: on the message thread, after what is already waiting there. */
    void onMessageThread (const std::function<void()>& action)
    {
        // The wait keeps this frame alive until the action has run, so capturing by reference is
        // sound. Called on the message thread itself, it would block for good, as the loop could
        // never reach the action.
        juce::WaitableEvent done;
        juce::MessageManager::callAsync ([&]
        {
            action();
            done.signal();
        });
        done.wait();
    }

    // Returns JUCE's error text, which is empty when the device was opened.
    juce::String chooseInputs (LiveSession& session, const juce::String& source, int count)
    {
        auto& devices = session.getDeviceManager();
        auto setup = devices.getAudioDeviceSetup();
        setup.inputDeviceName = source;
        // With the default left on, JUCE would choose the channels itself and ignore the bits set
        // below. A count of 8 sets bits 0 to 7.
        setup.useDefaultInputChannels = false;
        setup.inputChannels.clear();
        setup.inputChannels.setRange (0, count, true);
        return devices.setAudioDeviceSetup (setup, true);
    }

    /** What `xwininfo -root -tree` lists: the windows on the X server. */
    juce::String listedWindows()
    {
        juce::ChildProcess lister;
        // The text is empty if xwininfo cannot be started, so a caller waiting for a window goes
        // on until its time runs out.
        return lister.start ("xwininfo -root -tree") ? lister.readAllProcessOutput() : juce::String();
    }

    // The pattern is a regular expression matched against full port names, client included. The
    // list is empty when nothing matches, but also when no client could be opened, so an empty
    // result says more after an earlier call has found ports.
    juce::StringArray portsNamed (const std::string& server, const char* pattern)
    {
        juce::StringArray names;
        auto* client = openClient (server, "zevo-test-lister");
        if (client == nullptr)
            return names;

        if (const auto** ports = jack_get_ports (client, pattern, nullptr, 0))
        {
            // JACK ends the array with a null pointer and returns null instead of an empty array.
            // The names are copied into the list before the array is freed.
            for (auto** port = ports; *port != nullptr; ++port)
                names.add (*port);
            jack_free (ports);
        }

        jack_client_close (client);
        return names;
    }
}

class StandaloneApp : public AudioFileFolder
{
protected:
    void SetUp() override
    {
        AudioFileFolder::SetUp();
        jack_set_error_function (quietJack);
        jack_set_info_function (quietJack);
        jackErrors = folder.getChildFile ("jackd.txt").getFullPathName().toStdString();
    }

    void TearDown() override
    {
        server.reset();
        unsetenv ("JACK_DEFAULT_SERVER");
        AudioFileFolder::TearDown();
    }

    void startServer (int captureChannels = 2)
    {
        server = std::make_unique<DummyServer> (serverNameOfThisTest(), jackErrors, captureChannels);
        ASSERT_TRUE (server->start());
        // libjack reads this variable when a client asks for no particular server, so it has to be
        // set before the app opens its device.
        setenv ("JACK_DEFAULT_SERVER", server->name.c_str(), 1);
    }

    /** No JACK server under the name the app is given, and an ALSA without devices. */
    void leaveNoAudioDevice()
    {
        setenv ("JACK_DEFAULT_SERVER", (serverNameOfThisTest() + ".absent").c_str(), 1);
        const auto emptyConfiguration = folder.getChildFile ("alsa.conf");
        ASSERT_TRUE (emptyConfiguration.create());
        setenv ("ALSA_CONFIG_PATH", emptyConfiguration.getFullPathName().toRawUTF8(), 1);
    }

    /** The installed program, with this test's folder as its home. */
    pid_t startApp()
    {
        // Puts the program's settings file below the test's folder, where a test looks for it
        // under .config.
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        const auto pid = spawn ({ ZEVO_STANDALONE_PATH }, folder.getChildFile ("app.txt").getFullPathName().toStdString());
        EXPECT_GT (pid, 0);
        return pid;
    }

    std::unique_ptr<DummyServer> server;
    std::string jackErrors;
    // Lives as long as the test and is handed to each session in it, so a second session can find
    // what the first one stored.
    juce::PropertySet settings;
};

TEST_F (StandaloneApp, MetersAJackInputAsTheToolMeasuresTheFile)
{
    startServer();

    // The same samples are written to the file and played over JACK, which makes the tool's result
    // for the file the reference for the live reading, to within 0.1.
    const auto audio = programmeBetweenSilences (rate);
    const auto file = writeWav ("played.wav", audio, rate);
    Player player (server->name, audio);
    ASSERT_TRUE (player.isOpen());

    // The steps copy what they see into these variables and the checks follow after the loop,
    // since a failed ASSERT inside the lambda would leave only the lambda.
    float integrated = 0.0f;
    std::string status;
    juce::String problem;
    bool showing = false;

    runWithMessageLoop ([&]
    {
        std::unique_ptr<LiveSession> session;
        std::unique_ptr<StandaloneWindow> window;

        onMessageThread ([&]
        {
            session = std::make_unique<LiveSession> (settings);
            problem = chooseInputs (*session, "zevo-test-player", 2);
            window = std::make_unique<StandaloneWindow> (*session);
            window->setVisible (true);
        });

        testsignals::waitUntil ([&] { return player.hasPlayedAll(); }, 20000);
        // The player being done does not mean that the meter has taken in the last of the audio,
        // hence the pause before the reading.
        juce::Thread::sleep (1500);

        onMessageThread ([&]
        {
            integrated = session->getProcessor().getSnapshot().integratedLufs;
            status = window->getContent().getStatusText().toStdString();
            showing = window->isShowing();
            // The window was built on the session, so it goes first. Both are released here
            // because the pointers would otherwise destroy them on the stepper thread.
            window.reset();
            session.reset();
        });
    });

    ASSERT_TRUE (problem.isEmpty()) << problem;
    ASSERT_TRUE (player.hasPlayedAll()) << "the app's inputs were never connected to the player";
    EXPECT_TRUE (showing);
    EXPECT_EQ (status, "JACK: zevo-test-player, 2 inputs at 48000 Hz, nothing played");

    const auto measured = firstJsonObject (runTool ({ "--json", file.getFullPathName() }).output);
    EXPECT_NEAR (integrated, (double) measured["integratedLufs"], 0.1);
}

TEST_F (StandaloneApp, RemembersItsInputsLayoutAndSettingsBetweenStarts)
{
    // Both layouts in this test need eight inputs: 7 + 1 for 7.1 and 5 + 1 + 2 for 5.1.2.
    startServer (8);

    struct Seen { std::string layout, choices, status; float target = 0.0f; } first, second;

    const auto look = [] (LiveSession& session)
    {
        juce::StringArray choices;
        for (const auto& choice : session.getLayoutChoices())
            choices.add (SpeakerLayout::of (choice).getName());
        return Seen { SpeakerLayout::of (session.getLayout()).getName().toStdString(),
                      choices.joinIntoString (" ").toStdString(), session.describe().toStdString(),
                      session.getProcessor().getSettings().load().target };
    };

    runWithMessageLoop ([&]
    {
        std::unique_ptr<LiveSession> session;

        onMessageThread ([&]
        {
            session = std::make_unique<LiveSession> (settings);
            EXPECT_TRUE (chooseInputs (*session, "system", 8).isEmpty());
            // Taken before the layout is changed, so it records the 7.1 the session settled on by
            // itself. Seeing 5.1.2 after the restart then proves that the choice was remembered.
            first = look (*session);
            session->chooseLayout (juce::AudioChannelSet::create5point1point2());
            session->getProcessor().getSettings().setTarget (-23.0f);
        });

        // The app closes, and starts again.
        onMessageThread ([&] { session.reset(); });
        // No inputs are chosen this time, so the device, layout and target seen next must come
        // from the settings.
        onMessageThread ([&] { session = std::make_unique<LiveSession> (settings); });
        onMessageThread ([&]
        {
            second = look (*session);
            session.reset();
        });
    });

    EXPECT_EQ (first.layout, "7.1");
    EXPECT_EQ (first.choices, "7.1 5.1.2");
    EXPECT_EQ (second.layout, "5.1.2");
    EXPECT_EQ (second.status, "JACK: system, 8 inputs at 48000 Hz, nothing played");
    EXPECT_FLOAT_EQ (second.target, -23.0f);
}

TEST_F (StandaloneApp, MetersAgainWhenTheJackServerComesBack)
{
    startServer();
    std::string whileGone, afterwards;

    runWithMessageLoop ([&]
    {
        std::unique_ptr<LiveSession> session;
        onMessageThread ([&] { session = std::make_unique<LiveSession> (settings); });

        // Asks for the session's line on the message thread until it begins as wanted. The last
        // line seen is returned even when time runs out, so a failed check below prints what the
        // session really said.
        const auto waitForLine = [&] (const juce::String& start)
        {
            std::string line;
            testsignals::waitUntil ([&]
            {
                onMessageThread ([&] { line = session->describe().toStdString(); });
                return juce::String (line).startsWith (start);
            }, 15000);
            return line;
        };

        server->stop();
        whileGone = waitForLine ("The audio device went away");
        // An EXPECT rather than an ASSERT, which would leave the lambda and skip the reset of the
        // session on the message thread.
        EXPECT_TRUE (server->start());
        afterwards = waitForLine ("JACK: system");
        onMessageThread ([&] { session.reset(); });
    });

    EXPECT_EQ (whileGone, "The audio device went away: metering again as soon as it is back.");
    EXPECT_EQ (afterwards, "JACK: system, 2 inputs at 48000 Hz, nothing played");
}

TEST_F (StandaloneApp, OpensWithoutAnyAudioDeviceAndSaysSo)
{
    leaveNoAudioDevice();
    juce::String status;
    // Both start as the opposite of what is expected, so steps that never ran would fail the test.
    bool showing = false, metering = true;

    runWithMessageLoop ([&]
    {
        onMessageThread ([&]
        {
            // Declared before the window and therefore destroyed after it, both still on the
            // message thread when the action ends.
            LiveSession session (settings);
            StandaloneWindow window (session);
            window.setVisible (true);
            status = window.getContent().getStatusText();
            showing = window.isShowing();
            metering = ! session.getLayout().isDisabled();
        });
    });

    EXPECT_TRUE (status.startsWith ("No audio device is open")) << status;
    EXPECT_TRUE (status.endsWith ("Choose one under Audio Settings.")) << status;
    EXPECT_TRUE (showing);
    EXPECT_FALSE (metering);
}

TEST_F (StandaloneApp, TheProgramStartsWithoutAnyDeviceAndEndsOnSigterm)
{
    leaveNoAudioDevice();
    const auto app = startApp();
    ASSERT_GT (app, 0);

    EXPECT_TRUE (testsignals::waitUntil ([] { return listedWindows().contains ("\"ZEVO Loudness Meter\""); }, 15000));
    // With WNOHANG, waitpid returns 0 while the child is running and its pid once it has ended, so
    // this fails if the program showed its window and then quit.
    EXPECT_EQ (::waitpid (app, nullptr, WNOHANG), 0) << "still running";

    ::kill (app, SIGTERM);
    EXPECT_EQ (waitForExit (app), 0);
    EXPECT_TRUE (folder.getChildFile (".config/ZEVO Loudness Meter.settings").existsAsFile());
}

TEST_F (StandaloneApp, TheProgramListensOnJackAndPlaysNothing)
{
    startServer();
    const auto app = startApp();
    ASSERT_GT (app, 0);

    // Waiting for the two inputs first means the look for output ports is made once the program
    // has registered with the server.
    EXPECT_TRUE (testsignals::waitUntil ([&] { return portsNamed (server->name, "^ZEVO Loudness Meter:in_").size() == 2; }, 15000));
    EXPECT_TRUE (portsNamed (server->name, "^ZEVO Loudness Meter:out_").isEmpty());

    ::kill (app, SIGTERM);
    EXPECT_EQ (waitForExit (app), 0);
}
