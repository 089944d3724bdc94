#include "DeviceLines.h"
#include "EditorPlaces.h"
#include "EndToEndFixture.h"
#include "JackShutdownHold.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace kestrelon::e2e
{
namespace
{
constexpr const char* probeName = "e2e-failures-probe";
const juce::String failedSaveLine ("could not be written");
const juce::String soundNotReadLine ("could not be read, so the program starts with the default sound");

/** The program started on the rig, with the player's messages to wait for. */
class HostFailuresEndToEnd : public EndToEndFixture
{
protected:
    void SetUp() override
    {
        setUpRig ("host-failures-" + juce::String (::testing::UnitTest::GetInstance()->current_test_info()->name()), probeName);
    }

    /** Stores the JACK server's own ports ("system") as the program's input and output:
        they are there as soon as the server runs, after every start. */
    bool saveSystemAsAudioDevice() const
    {
        auto settings = openSettings();
        juce::XmlElement setUp ("DEVICESETUP");
        setUp.setAttribute ("deviceType", "JACK");
        setUp.setAttribute ("audioOutputDeviceName", "system");
        setUp.setAttribute ("audioInputDeviceName", "system");
        settings.setValue ("audioSetup", &setUp);
        return settings.save();
    }

    /** True while the program's two inputs and two outputs are connected to the server's
        own ports. */
    bool isConnectedToSystem() const
    {
        const auto connections = jack->getConnections();

        for (const auto* connection : { "Kestrelon:in_1>system:capture_1", "Kestrelon:in_2>system:capture_2",
                                        "Kestrelon:out_1>system:playback_1", "Kestrelon:out_2>system:playback_2" })
            if (! connections.contains (connection))
                return false;

        return true;
    }

    /** True while an overlay dialog's grey veil lies over the editor. */
    bool isVeiled (const KestrelonApp& app, const juce::String& name) const
    {
        return editorPixel (screenshot (app, name), emptyToolbarSpot).getBrightness() > toolbarColour.getBrightness();
    }

    /** Waits for the program to log the text and for a message to cover the editor. */
    ::testing::AssertionResult waitForMessage (const KestrelonApp& app, const juce::String& logged, int times,
                                               const juce::String& name) const
    {
        if (! waitUntil ([&] { return timesLogged (logged) >= times; }, startTimeoutMs))
            return ::testing::AssertionFailure() << "\"" << logged << "\" was not logged " << times << " times";

        if (! waitUntil ([&] { return isVeiled (app, name); }, startTimeoutMs))
            return ::testing::AssertionFailure() << "no message over the window; see " << name << ".png";

        return ::testing::AssertionSuccess();
    }
};

TEST_F (HostFailuresEndToEnd, SettingsThatCannotBeWrittenAreToldOnceWhileTheKnobsTurn)
{
    // A file where the settings' folder should be: no writer gets past it, root or not.
    const auto settingsFolder = sandbox->getSettingsFile().getParentDirectory();
    ASSERT_TRUE (settingsFolder.replaceWithText ("not a folder"));

    auto app = makeApp();
    ASSERT_TRUE (startProgram (app));
    ASSERT_TRUE (findEditor (app));

    // The first save (the mute flag, at start) fails and the player is told.
    EXPECT_TRUE (waitForMessage (app, failedSaveLine, 1, "settings-message"));
    EXPECT_EQ (timesLogged (noDeviceLine), 0) << "the message seen may be another one";

    // A click beside the message closes it.
    ASSERT_TRUE (clickInEditor (app, emptyToolbarSpot));
    EXPECT_TRUE (waitUntil ([&] { return ! isVeiled (app, "settings-message-closed"); }, connectTimeoutMs));

    // A turned knob is saved, fails again, and is only logged.
    ASSERT_TRUE (app.dragMouse (editorOrigin + levelKnobCentre, editorOrigin + levelKnobCentre - juce::Point<int> (0, 50)));
    EXPECT_TRUE (waitUntil ([&] { return timesLogged (failedSaveLine) >= 2; }, connectTimeoutMs))
        << "the turned knob was not saved";
    EXPECT_TRUE (waitForEventsHandled (app, "after-knob"));
    EXPECT_FALSE (isVeiled (app, "after-knob")) << "a second message";

    // Quitting still ends cleanly; the last save's failure goes to the log only.
    const auto failuresBeforeQuit = timesLogged (failedSaveLine);
    EXPECT_TRUE (quitCleanly (app));
    EXPECT_GT (timesLogged (failedSaveLine), failuresBeforeQuit);
    EXPECT_TRUE (settingsFolder.existsAsFile());
}

TEST_F (HostFailuresEndToEnd, NoAudioDeviceAtStartIsTold)
{
    // No JACK server under the name the program asks for, and an ALSA with nothing defined.
    const auto alsaConfig = sandbox->getRoot().getChildFile ("alsa.conf");
    ASSERT_TRUE (alsaConfig.create().wasOk());

    auto app = makeApp();
    app.setEnvironmentVariable ("ALSA_CONFIG_PATH", alsaConfig.getFullPathName());
    app.setEnvironmentVariable ("JACK_DEFAULT_SERVER", "kestrelon-e2e-no-server-" + juce::String (::getpid()));
    app.setEnvironmentVariable ("JACK_NO_START_SERVER", "1");
    ASSERT_TRUE (startProgram (app));
    ASSERT_TRUE (findEditor (app));

    EXPECT_TRUE (waitForMessage (app, noDeviceLine, 1, "no-device-message"));
    EXPECT_TRUE (quitCleanly (app));
}

TEST_F (HostFailuresEndToEnd, AJackServerThatEndsWhileThePlayerPlaysIsToldOnce)
{
    ASSERT_TRUE (saveProbeAsAudioDevice());

    auto app = makeApp();
    ASSERT_TRUE (startWithEditor (app));

    // The probe leaves first, so no client of the test is left on a server that is gone.
    probe = nullptr;
    jack->stop();

    EXPECT_TRUE (waitForMessage (app, deviceStoppedLine, 1, "device-stopped-message"));
    const auto log = artifacts.getChildFile ("app.log").loadFileAsString();
    EXPECT_TRUE (log.contains ("The JACK server has ended")) << log;

    // The message closes; nothing more is said about the same stop.
    ASSERT_TRUE (clickInEditor (app, emptyToolbarSpot));
    EXPECT_TRUE (waitUntil ([&] { return ! isVeiled (app, "device-stopped-closed"); }, connectTimeoutMs));
    EXPECT_TRUE (waitForEventsHandled (app, "device-stopped-later"));
    EXPECT_FALSE (isVeiled (app, "device-stopped-later")) << "a second message";

    EXPECT_TRUE (quitCleanly (app));
    EXPECT_EQ (timesLogged (deviceStoppedLine), 1);
}

// The server is stopped again and again, at varied moments after the program's ports
// appear. But for the last time, it is held still between telling its clients that it
// ends and closing their connections, as a server whose drivers take their time to close
// is, while the program closes its device; the library's last calls into the device come
// when the server goes on. (The hold lands in that gap of a few milliseconds only most of
// the time, hence several rounds.) The program lives on, tells each stop once, comes back
// with each restart (under the same name, so the server's slot is used again) and quits
// cleanly.
TEST_F (HostFailuresEndToEnd, AJackServerStoppedAgainAndAgainNeverTakesTheProgramDown)
{
    ASSERT_TRUE (saveSystemAsAudioDevice());
    probe = nullptr;

    auto app = makeApp();
    ASSERT_TRUE (startProgram (app));

    const int delaysMs[] = { 0, 40, 150, 400, 900 };
    const auto rounds = (int) std::size (delaysMs);
    int round = 0;

    for (const auto delay : delaysMs)
    {
        SCOPED_TRACE ("round " + std::to_string (round) + ", " + std::to_string (delay) + " ms after the ports");
        ASSERT_TRUE (waitUntil ([&] { return isConnectedToSystem() || ! app.isRunning(); }, startTimeoutMs)
                     && app.isRunning())
            << (app.isRunning() ? "not back on the server" : "the program died; see app.log");

        // The moment to stop at is what the round varies; nothing is waited for here.
        juce::Thread::sleep (delay);

        // Opened after the program's client, so the program has heard of the end when it holds.
        std::unique_ptr<JackShutdownHold> hold;

        if (round < rounds - 1)
        {
            hold = std::make_unique<JackShutdownHold> (jack->getName(), jack->getPid());
            ASSERT_TRUE (hold->isOpen());
        }

        jack->sendSignal (SIGTERM);

        if (hold != nullptr)
        {
            ASSERT_TRUE (waitUntil ([&] { return hold->isHolding(); }, connectTimeoutMs));
            EXPECT_TRUE (waitUntil ([&] { return timesLogged (deviceStoppedLine) > round; }, connectTimeoutMs));

            // The program closes its device right after telling; then the server goes on.
            juce::Thread::sleep (200);
            hold->release();
        }

        jack->stop();
        hold = nullptr;

        ++round;
        ASSERT_TRUE (waitUntil ([&] { return timesLogged (deviceStoppedLine) >= round; }, connectTimeoutMs));
        ASSERT_TRUE (jack->start());
    }

    EXPECT_TRUE (waitUntil ([&] { return isConnectedToSystem(); }, startTimeoutMs)) << "not back after the last start";
    EXPECT_TRUE (quitCleanly (app));
    EXPECT_EQ (timesLogged (deviceStoppedLine), round);
}

// When the server runs again, the program is back on it by itself, input and output as
// stored, and says so.
TEST_F (HostFailuresEndToEnd, AJackServerThatComesBackGetsTheStoredInputAndOutputBack)
{
    ASSERT_TRUE (saveSystemAsAudioDevice());
    probe = nullptr;

    auto app = makeApp();
    ASSERT_TRUE (startProgram (app));
    ASSERT_TRUE (findEditor (app));
    ASSERT_TRUE (waitUntil ([&] { return isConnectedToSystem(); }, connectTimeoutMs));

    jack->stop();
    EXPECT_TRUE (waitForMessage (app, deviceStoppedLine, 1, "server-gone-message"));
    const auto log = artifacts.getChildFile ("app.log").loadFileAsString();
    EXPECT_TRUE (log.contains ("Once it is back, the program opens it again by itself.")) << log;

    ASSERT_TRUE (jack->start());
    EXPECT_TRUE (waitUntil ([&] { return isConnectedToSystem(); }, startTimeoutMs))
        << "not back on the server: " << jack->getConnections().joinIntoString (", ").toStdString();
    // The message about the stop, out of date now, gives way to this one.
    EXPECT_TRUE (waitForMessage (app, deviceBackLine, 1, "server-back-message"));

    EXPECT_TRUE (quitCleanly (app));
}

// A device type chosen where it had no devices is stored without a device name. The next
// start opens the first type that has devices (here JACK, the only one) rather than
// playing nothing without a word.
TEST_F (HostFailuresEndToEnd, AStoredSetUpNamingNoDeviceStartsOnADeviceTypeThatHasOne)
{
    {
        auto settings = openSettings();
        settings.setValue ("audioSetup", "<DEVICESETUP deviceType=\"ALSA\"/>");
        ASSERT_TRUE (settings.save());
    }

    const auto alsaConfig = sandbox->getRoot().getChildFile ("alsa.conf");
    ASSERT_TRUE (alsaConfig.create().wasOk());

    auto app = makeApp();
    app.setEnvironmentVariable ("ALSA_CONFIG_PATH", alsaConfig.getFullPathName());
    ASSERT_TRUE (startProgram (app));

    EXPECT_TRUE (waitUntil ([&] { return jack->getClientNames().contains ("Kestrelon"); }, startTimeoutMs))
        << "the program is no JACK client: " << jack->getClientNames().joinIntoString (", ").toStdString();
    EXPECT_TRUE (quitCleanly (app));
    EXPECT_EQ (timesLogged (noDeviceLine), 0);
}

// A stored sound that cannot be read starts the default sound, and the player hears of it.
TEST_F (HostFailuresEndToEnd, AStoredSoundThatCannotBeReadIsTold)
{
    {
        auto settings = openSettings();
        setProbeAsAudioDevice (settings);
        settings.setValue ("filterState", "4711.this is no sound");
        ASSERT_TRUE (settings.save());
    }

    auto app = makeApp();
    ASSERT_TRUE (startWithEditor (app));
    EXPECT_TRUE (waitForMessage (app, soundNotReadLine, 1, "sound-not-read-message"));
    EXPECT_TRUE (quitCleanly (app));
    EXPECT_EQ (timesLogged (soundNotReadLine), 1);
}
} // namespace
} // namespace kestrelon::e2e
