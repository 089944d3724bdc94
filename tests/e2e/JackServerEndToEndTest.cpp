#include "DeviceLines.h"
#include "EndToEndFixture.h"
#include "JackServerTrap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <unistd.h>

namespace kestrelon::e2e
{
namespace
{
constexpr const char* probeName = "e2e-jack-probe";

// What the program tells the player is in DeviceLines.h; the sound is what the tests
// check first.

// The program's clients on the server: its device's, and the one it looks at the server through.
constexpr const char* programClientName = "Kestrelon";
constexpr const char* lookoutName = "Kestrelon-look";

/** The program on the probe, on a JACK server that stops, starts again, flaps, or is not
    there yet when the program starts. */
class JackServerEndToEnd : public EndToEndFixture
{
protected:
    void SetUp() override
    {
        const juce::String name (::testing::UnitTest::GetInstance()->current_test_info()->name());
        setUpRig ("jack-server-" + name.replace ("/", "-"), probeName);
        ASSERT_TRUE (saveProbeAsAudioDevice());
    }

    void TearDown() override
    {
        // The server first: a server stalled by a client that was killed (a program that
        // would not quit) may not answer the probe's leaving for minutes, and the probe
        // leaves a server that has gone at once.
        if (jack != nullptr)
            jack->stop();

        probe = nullptr;
    }

    /** An ALSA whose only device discards what it plays and records silence; empty, an
        ALSA with no device at all. */
    juce::File writeAlsaConfig (const juce::String& text) const
    {
        const auto file = sandbox->getRoot().getChildFile ("alsa.conf");
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    /** Quits the program as `kill` does and checks that its last save got through: the
        window's place is written only then. */
    ::testing::AssertionResult quitKeepingTheSettings (KestrelonApp& app) const
    {
        if (auto quit = quitCleanly (app); ! quit)
            return quit;

        if (! openSettings().containsKey ("posX"))
            return ::testing::AssertionFailure() << "the settings lack the window's place: the last save was lost";

        return ::testing::AssertionSuccess();
    }
};

// The server stops (SIGTERM) while the player's client plays into the program, at varied
// moments after the sound came back, and starts again with the player's client: each
// time the sound comes back by itself.
TEST_F (JackServerEndToEnd, TheSoundComesBackAfterEveryStopAndStart)
{
    auto app = makeApp();
    ASSERT_TRUE (startConnectedToProbe (app));
    ASSERT_TRUE (waitForSoundBack ("first-start"));

    const int delaysMs[] = { 0, 150, 600 };
    int round = 0;

    for (const auto delay : delaysMs)
    {
        SCOPED_TRACE ("round " + std::to_string (round) + ", stopped " + std::to_string (delay) + " ms after the sound");

        // The moment to stop at is what the round varies; nothing is waited for here.
        juce::Thread::sleep (delay);
        stopServer();
        ASSERT_TRUE (startServerWithProbe());
        ASSERT_TRUE (waitForSoundBack ("round-" + juce::String (round)));
        ++round;
    }

    EXPECT_EQ (timesLogged (deviceStoppedLine), round);
    EXPECT_EQ (timesLogged (deviceBackLine), round);
    EXPECT_TRUE (quitKeepingTheSettings (app));
}

// Five stops and starts, down for 0.3 to 0.5 s and up for a second each, the player's
// client back with each start; then the server stays up. The program may open its
// device while the server is about to go again: it keeps waiting, and the sound comes
// back once the server stays.
TEST_F (JackServerEndToEnd, AFlappingServerGivesTheSoundBackOnceItStaysUp)
{
    auto app = makeApp();
    ASSERT_TRUE (startConnectedToProbe (app));
    ASSERT_TRUE (waitForSoundBack ("first-start"));

    const int downMs[] = { 300, 450, 350, 500, 400 };

    for (size_t i = 0; i < std::size (downMs); ++i)
    {
        // How long the server is down and up is what varies; nothing is waited for here.
        if (i > 0)
            juce::Thread::sleep (1000);

        stopServer();
        juce::Thread::sleep (downMs[i]);
        ASSERT_TRUE (startServerWithProbe());
    }

    EXPECT_TRUE (waitForSoundBack ("server-stays"));
    EXPECT_EQ (timesLogged (notOpenedAgainLine), 0) << "a failed reopen ended the wait";
    EXPECT_TRUE (quitKeepingTheSettings (app));
}

// The server ends just as the program, back on it after a stop, opens its device's client:
// the reopen fails from the server's side (the ports or the start refused, or no answer). That is no reason to stop waiting: when the server
// starts again, the sound comes back by itself.
TEST_F (JackServerEndToEnd, AServerEndingWhileTheProgramReopensKeepsTheProgramWaiting)
{
    auto app = makeApp();
    ASSERT_TRUE (startConnectedToProbe (app));
    ASSERT_TRUE (waitForSoundBack ("first-start"));

    stopServer();
    ASSERT_TRUE (jack->start());

    {
        // On the server before the player's client, whose coming lets the program reopen.
        JackServerTrap trap (jack->getName(), jack->getPid(), programClientName);
        ASSERT_TRUE (trap.isOpen());
        ASSERT_TRUE (rejoinProbe());
        ASSERT_TRUE (waitUntil ([&] { return trap.hasSprung(); }, startTimeoutMs)) << "the program did not reopen; see app.log";
        stopServer();
    }

    ASSERT_TRUE (startServerWithProbe());
    EXPECT_TRUE (waitForSoundBack ("server-back"));
    EXPECT_EQ (timesLogged (notOpenedAgainLine), 0) << "a failed reopen ended the wait";
    EXPECT_TRUE (quitKeepingTheSettings (app));
}

//==============================================================================
/** How the stored JACK set-up's server is missing when the program starts. */
struct MissingAtStart
{
    const char* name;
    const char* endsAsThisClientJoins;      // null: not running at all
};

void PrintTo (const MissingAtStart& missing, std::ostream* os)
{
    *os << missing.name;
}

class JackServerAfterStartEndToEnd : public JackServerEndToEnd,
                                     public ::testing::WithParamInterface<MissingAtStart>
{
};

// The stored set-up is JACK, and its server is not there at start, or ends just as the
// program first joins it (its look-out client, or its device's client). The player is told,
// and once the server runs the stored set-up plays by itself, with no click of the player's.
TEST_P (JackServerAfterStartEndToEnd, TheStoredSetUpPlaysOnceTheServerRuns)
{
    const auto& missing = GetParam();

    auto app = makeApp();
    app.setEnvironmentVariable ("ALSA_CONFIG_PATH", writeAlsaConfig ({}).getFullPathName());
    std::unique_ptr<JackServerTrap> trap;

    if (missing.endsAsThisClientJoins != nullptr)
    {
        trap = std::make_unique<JackServerTrap> (jack->getName(), jack->getPid(), missing.endsAsThisClientJoins);
        ASSERT_TRUE (trap->isOpen());
    }
    else
    {
        stopServer();
    }

    ASSERT_TRUE (startProgram (app));

    if (trap != nullptr)
    {
        ASSERT_TRUE (waitUntil ([&] { return trap->hasSprung(); }, startTimeoutMs)) << "the program did not join the server";
        stopServer();
        trap = nullptr;
    }
    else
    {
        EXPECT_TRUE (waitUntil ([&] { return timesLogged (noDeviceLine) > 0; }, startTimeoutMs));
        EXPECT_EQ (timesLogged (waitsForServerLine), 1) << "the player is not told that the program waits for the server";
    }

    ASSERT_TRUE (startServerWithProbe());
    EXPECT_TRUE (waitForSoundBack ("server-runs"));
    EXPECT_TRUE (waitUntil ([&] { return timesLogged (deviceBackLine) > 0; }, connectTimeoutMs));
    EXPECT_TRUE (quitKeepingTheSettings (app));
}

INSTANTIATE_TEST_SUITE_P (Missing, JackServerAfterStartEndToEnd,
                          ::testing::Values (MissingAtStart { "NotRunning", nullptr },
                                             MissingAtStart { "EndsAsTheLookoutJoins", lookoutName },
                                             MissingAtStart { "EndsAsTheDeviceJoins", programClientName }),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

//==============================================================================
// The player is on ALSA. A JACK server started to end with its last client does so once
// the client it was started for leaves: the program keeps no client on a server it does
// not play on.
TEST_F (JackServerEndToEnd, AServerThatEndsWithItsLastClientEndsWhileThePlayerIsOnAlsa)
{
    {
        auto settings = openSettings();
        settings.setValue ("audioSetup", "<DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"Default ALSA Output\" "
                                         "audioInputDeviceName=\"Default ALSA Input\"/>");
        ASSERT_TRUE (settings.save());
    }

    stopServer();
    jack = std::make_unique<JackServer> (artifacts, sampleRate, period, JackServer::Lifetime::untilLastClientLeaves);
    ASSERT_TRUE (jack->isRunning()) << "jackd did not start; see " << artifacts.getFullPathName();

    auto app = makeApp();
    app.setEnvironmentVariable ("ALSA_CONFIG_PATH", writeAlsaConfig ("pcm.!default { type null }\n").getFullPathName());
    ASSERT_TRUE (startProgram (app));

    jack->leave();
    EXPECT_TRUE (jack->waitForEnd (connectTimeoutMs)) << "the server still runs: a client of the program stays on it";

    EXPECT_TRUE (quitKeepingTheSettings (app));
    EXPECT_EQ (timesLogged (noDeviceLine), 0);
    const auto setUp = openSettings().getXmlValue ("audioSetup");
    ASSERT_NE (setUp, nullptr);
    EXPECT_EQ (setUp->getStringAttribute ("deviceType"), "ALSA") << "the program did not play on ALSA";
}

//==============================================================================
/** The CPU time (user and system) the process has used so far, in seconds; from
    /proc/<pid>/stat. */
double cpuSecondsOf (int pid)
{
    std::ifstream stat ("/proc/" + std::to_string (pid) + "/stat");
    std::string text ((std::istreambuf_iterator<char> (stat)), std::istreambuf_iterator<char>());

    // Past the name in parentheses (which may hold spaces): state, then fields 4 to 13,
    // then utime and stime.
    const auto fields = juce::StringArray::fromTokens (juce::String (text).fromLastOccurrenceOf (")", false, false), true);
    return fields.size() > 13 ? (fields[11].getLargeIntValue() + fields[12].getLargeIntValue()) / (double) ::sysconf (_SC_CLK_TCK)
                              : 0.0;
}

/** The program's CPU use over the given stretch, in % of one core. */
double cpuPercentOver (const KestrelonApp& app, int seconds)
{
    const auto before = cpuSecondsOf (app.getPid());
    const auto start = juce::Time::getMillisecondCounterHiRes();
    juce::Thread::sleep (seconds * 1000);
    const auto wall = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    return 100.0 * (cpuSecondsOf (app.getPid()) - before) / wall;
}

int soakSetting (const char* name, int byDefault)
{
    const auto value = juce::SystemStats::getEnvironmentVariable (name, {});
    return value.isNotEmpty() ? value.getIntValue() : byDefault;
}

/** How a soak's rounds went. */
struct SoakTally
{
    int rounds = 0, back = 0, toldBackButSilent = 0, notOpenedAgain = 0;
    std::vector<double> secondsToSound;

    void print (const char* what) const
    {
        auto sorted = secondsToSound;
        std::sort (sorted.begin(), sorted.end());
        std::cout << juce::String (what).paddedRight (' ', 20) << juce::String (back).paddedLeft (' ', 4) << " of "
                  << juce::String (rounds).paddedRight (' ', 5) << juce::String (toldBackButSilent).paddedLeft (' ', 12)
                  << juce::String (notOpenedAgain).paddedLeft (' ', 12);

        if (! sorted.empty())
            std::cout << "   " << juce::String (sorted.front(), 1) << " / " << juce::String (sorted[sorted.size() / 2], 1)
                      << " / " << juce::String (sorted.back(), 1);

        std::cout << "\n";
    }
};

// Run by hand (scripts/jack-soak.sh): many stop/start rounds and flapping runs, each
// with the sound checked, and the program's CPU use while it plays and while it waits
// for the server. A round whose sound does not come back restarts the program, so the
// rounds after it start from a program that plays.
TEST_F (JackServerEndToEnd, DISABLED_Soak)
{
    const auto rounds = soakSetting ("KESTRELON_SOAK_ROUNDS", 100);
    const auto flaps = soakSetting ("KESTRELON_SOAK_FLAPS", 20);
    const auto cpuSeconds = soakSetting ("KESTRELON_SOAK_CPU_SECONDS", 10);
    constexpr int soundTimeoutMs = 30000;
    const auto toneSeconds = makeShortTone (sampleRate).getNumSamples() / (double) sampleRate;

    std::optional<KestrelonApp> app;
    int starts = 0, crashes = 0;
    juce::StringArray quits;

    const auto startApp = [&]
    {
        if (! app.has_value() || ! app->isRunning())
        {
            app.emplace (*display, *jack, *sandbox, artifacts.getChildFile ("app-" + juce::String (++starts) + ".log"));
            ASSERT_TRUE (startConnectedToProbe (*app));
        }
    };

    const auto quitApp = [&]
    {
        app->requestQuit();
        const auto status = app->waitForExit (exitTimeoutMs);
        quits.add (status.has_value() ? juce::String (*status) : juce::String ("hung"));
        crashes += status != 0 ? 1 : 0;
        app.reset();
    };

    // The log of the program now running.
    const auto logged = [&] (const juce::String& text) { return timesLogged (text, "app-" + juce::String (starts)); };

    // Starts the server and the player's client, then waits for the sound.
    const auto comesBack = [&] (SoakTally& tally, const juce::String& name, int backBefore, int failedBefore)
    {
        ++tally.rounds;
        const auto started = juce::Time::getMillisecondCounterHiRes();
        ASSERT_TRUE (startServerWithProbe());
        const auto back = waitForSoundBack (name, soundTimeoutMs);

        if (back)
        {
            ++tally.back;
            tally.secondsToSound.push_back ((juce::Time::getMillisecondCounterHiRes() - started) / 1000.0 - toneSeconds);
        }
        else
        {
            std::cout << name << ": " << back.message() << std::endl;
            tally.toldBackButSilent += logged (deviceBackLine) > backBefore ? 1 : 0;
        }

        tally.notOpenedAgain += logged (notOpenedAgainLine) > failedBefore ? 1 : 0;

        if (! back)
            quitApp();
    };

    startApp();
    ASSERT_TRUE (waitForSoundBack ("first-start"));
    const auto cpuPlaying = cpuPercentOver (*app, cpuSeconds);

    stopServer();
    const auto cpuWaiting = cpuPercentOver (*app, cpuSeconds);
    ASSERT_TRUE (startServerWithProbe());
    ASSERT_TRUE (waitForSoundBack ("after-the-wait"));

    SoakTally stopStart, flapping;
    const int delaysMs[] = { 0, 150, 300, 450, 600 };

    for (int round = 0; round < rounds; ++round)
    {
        startApp();
        const auto backBefore = logged (deviceBackLine), failedBefore = logged (notOpenedAgainLine);
        juce::Thread::sleep (delaysMs[round % (int) std::size (delaysMs)]);
        stopServer();
        comesBack (stopStart, "round-" + juce::String (round), backBefore, failedBefore);
    }

    const int downMs[] = { 300, 450, 350, 500, 400 };
    juce::Random random (4711);

    for (int run = 0; run < flaps; ++run)
    {
        startApp();
        ASSERT_TRUE (waitForSoundBack ("flap-" + juce::String (run) + "-before"));
        const auto backBefore = logged (deviceBackLine), failedBefore = logged (notOpenedAgainLine);

        for (size_t i = 0; i < std::size (downMs); ++i)
        {
            if (i > 0)
            {
                ASSERT_TRUE (startServerWithProbe());
                juce::Thread::sleep (900 + random.nextInt (200));
            }

            stopServer();
            juce::Thread::sleep (downMs[(i + (size_t) run) % std::size (downMs)]);
        }

        // The last start stays up.
        comesBack (flapping, "flap-" + juce::String (run), backBefore, failedBefore);
    }

    if (app.has_value())
        quitApp();

    std::cout << "\nJACK server soak (" << rounds << " stop/start rounds, " << flaps << " flapping runs of five stops)\n"
              << "                    sound back   told back,   not opened   s from the start to the sound:\n"
              << "                                 but silent   again        min / median / max\n";
    stopStart.print ("stop/start rounds");
    flapping.print ("flapping runs");
    std::cout << "program CPU, % of one core: " << juce::String (cpuPlaying, 1) << " playing (idle), "
              << juce::String (cpuWaiting, 1) << " waiting for the server\n"
              << "jackd's complaints of a client that did not finish its cycle: "
              << timesLogged ("was not finished", "jackd") << "\n"
              << "program starts: " << starts << "; quits not ending with status 0: " << crashes
              << " (statuses: " << quits.joinIntoString (", ") << ")" << std::endl;
}
} // namespace
} // namespace kestrelon::e2e
