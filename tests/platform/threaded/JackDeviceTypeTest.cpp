#include "support/JackTestRig.h"

#include "platform/jack/JackAudioDeviceType.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace
{
using kestrelon::test::JackTestClient;
using kestrelon::test::JackTestServer;
using kestrelon::test::pollUntil;
using kestrelon::test::runMessageLoopUntil;

constexpr int waitMs = 60000;

/** Plays a constant into every output and counts the blocks and the stops it hears. */
struct ConstantCallback : juce::AudioIODeviceCallback
{
    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs,
                                           int numSamples, const juce::AudioIODeviceCallbackContext&) override
    {
        for (int ch = 0; ch < numOutputs; ++ch)
            std::fill_n (outputs[ch], numSamples, 0.5f);

        ++blocks;
    }

    void audioDeviceAboutToStart (juce::AudioIODevice*) override    {}
    void audioDeviceStopped() override                              { ++stops; }

    std::atomic<int> blocks { 0 }, stops { 0 };
};

std::unique_ptr<juce::AudioIODevice> openDevice (cmn::JackAudioDeviceType& type, const juce::String& output,
                                                 const juce::String& input, juce::BigInteger outputs = 3)
{
    std::unique_ptr<juce::AudioIODevice> device (type.createDevice (output, input));

    if (device == nullptr || device->open (3, outputs, 0.0, 0).isNotEmpty())
        return nullptr;

    return device;
}

/** The server's own ports as input and output, opened and playing into the callback;
    null when it did not open or never played. */
std::unique_ptr<juce::AudioIODevice> playOnSystem (cmn::JackAudioDeviceType& type, ConstantCallback& callback)
{
    auto device = openDevice (type, "system", "system");

    if (device == nullptr)
        return nullptr;

    device->start (&callback);
    return pollUntil ([&] { return callback.blocks.load() > 0; }, waitMs) ? std::move (device) : nullptr;
}

// The device manager keeps a device whose server ended until it hears of it, and looks
// for devices meanwhile. A device opened on the server that came back plays, and the
// device of the ended server closes without touching what the JACK library has freed.
TEST (JackDeviceType, ADeviceOnAServerThatCameBackPlaysAndTheEndedOneClosesCleanly)
{
    JackTestServer server;
    cmn::JackAudioDeviceType type;
    type.scanForDevices();

    ConstantCallback first;
    auto ended = playOnSystem (type, first);
    ASSERT_NE (ended, nullptr);

    server.stop();
    ASSERT_TRUE (pollUntil ([&] { return first.stops.load() > 0; }, waitMs)) << "the device never heard that its server ended";
    ASSERT_TRUE (server.start());

    type.scanForDevices();
    ASSERT_TRUE (type.getDeviceNames (false).contains ("system")) << type.getWhyNoDevices();

    ConstantCallback second;
    auto back = playOnSystem (type, second);
    ASSERT_NE (back, nullptr) << "the new device never played";

    ended = nullptr;
    back = nullptr;
}

// A server that stops running the program's client, though its client is still there,
// leaves the program silent: the device gives it up and says why, as a device that
// stopped, and the next device opened anew plays.
TEST (JackDeviceType, ADeviceTheServerNoLongerRunsStopsAndTheNextOnePlays)
{
    JackTestServer server;
    cmn::JackAudioDeviceType type;
    type.scanForDevices();

    ConstantCallback first;
    auto stalled = playOnSystem (type, first);
    ASSERT_NE (stalled, nullptr);

    server.pause();
    const auto stopped = runMessageLoopUntil ([&] { return first.stops.load() > 0; }, waitMs);
    server.resume();
    ASSERT_TRUE (stopped) << "the device never gave up its client";
    EXPECT_EQ (stalled->getLastError(), cmn::JackAudioDevice::stalledText);
    EXPECT_FALSE (stalled->isOpen());
    stalled = nullptr;

    ConstantCallback second;
    auto again = playOnSystem (type, second);
    ASSERT_NE (again, nullptr);
    again = nullptr;
}

// The server names a second client of the same name "Kestrelon-01": that is this copy,
// and "Kestrelon", another copy of the program, is a device like any other client.
TEST (JackDeviceType, ASecondCopyListsTheFirstAndNotItself)
{
    JackTestServer server;
    JackTestClient firstCopy (cmn::JackAudioDeviceType::clientName, 2, 2);
    ASSERT_TRUE (firstCopy.isOpen());

    cmn::JackAudioDeviceType type;
    type.scanForDevices();
    auto device = openDevice (type, "system", "system");
    ASSERT_NE (device, nullptr);

    type.scanForDevices();

    for (const auto forInput : { true, false })
    {
        const auto names = type.getDeviceNames (forInput);
        EXPECT_TRUE (names.contains (cmn::JackAudioDeviceType::clientName)) << names.joinIntoString (", ");
        EXPECT_FALSE (names.contains (juce::String (cmn::JackAudioDeviceType::clientName) + "-01")) << names.joinIntoString (", ");
    }

    device = nullptr;
}

// An output that stops playing (its connection went) is silent when it is connected again
// from outside, also before the program has heard of the new connection.
TEST (JackDeviceType, AnOutputThatDoesNotPlayIsSilentNotItsLastBlock)
{
    JackTestServer server;
    JackTestClient probe ("probe", 2, 0);
    ASSERT_TRUE (probe.isOpen());

    cmn::JackAudioDeviceType type;
    type.scanForDevices();
    auto device = openDevice (type, "probe", "system");
    ASSERT_NE (device, nullptr);
    ConstantCallback playing;
    device->start (&playing);

    const auto levelAfterAFewCycles = [&probe] (int input)
    {
        probe.takeLoudest (input);
        EXPECT_TRUE (pollUntil ([&] { return probe.getCyclesSinceTaken() >= 4; }, waitMs));
        return probe.takeLoudest (input);
    };

    ASSERT_EQ (levelAfterAFewCycles (1), 0.5f);

    const juce::String second ("Kestrelon:out_2"), probeInput ("probe:in_2");
    ASSERT_TRUE (probe.disconnect (second, probeInput));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return device->getActiveOutputChannels() == 1; }, waitMs));

    // Connected again; the message loop does not run, so the device still has it off.
    ASSERT_TRUE (probe.connect (second, probeInput));
    EXPECT_EQ (levelAfterAFewCycles (1), 0.0f);

    device = nullptr;
}

// While in use, the lists follow the server as it comes and goes, and the one in use
// hears of each change.
TEST (JackDeviceType, ListsFollowTheServerWhileInUse)
{
    JackTestServer server (false);
    cmn::JackAudioDeviceType type;
    int changes = 0;
    type.keepInView ([&changes] { ++changes; });
    type.scanForDevices();
    EXPECT_EQ (type.getWhyNoDevices(), "No JACK server is running");

    ASSERT_TRUE (server.start());
    EXPECT_TRUE (runMessageLoopUntil ([&] { return changes > 0 && type.getDeviceNames (true).contains ("system"); }, waitMs));

    const auto changesWhileRunning = changes;
    server.stop();
    EXPECT_TRUE (runMessageLoopUntil ([&] { return changes > changesWhileRunning && type.getDeviceNames (true).isEmpty(); }, waitMs));
    EXPECT_EQ (type.getWhyNoDevices(), "No JACK server is running");
    type.keepInView ({});
}

// The client the type looks through stays only while the type is in use: a server that
// ends with its last client is not kept running by a program that plays elsewhere.
TEST (JackDeviceType, TheLookoutStaysOnlyWhileTheTypeIsInUse)
{
    JackTestServer server;
    JackTestClient observer ("observer", 0, 0);
    cmn::JackAudioDeviceType type;

    type.keepInView ([] {});
    type.scanForDevices();
    ASSERT_TRUE (observer.seesClient (cmn::JackAudioDeviceType::lookoutName));

    type.keepInView ({});
    EXPECT_TRUE (pollUntil ([&] { return ! observer.seesClient (cmn::JackAudioDeviceType::lookoutName); }, waitMs));

    // A look while not in use keeps it until the type hears that it still is not.
    type.scanForDevices();
    type.keepInView ({});
    EXPECT_TRUE (pollUntil ([&] { return ! observer.seesClient (cmn::JackAudioDeviceType::lookoutName); }, waitMs));
}
} // namespace
