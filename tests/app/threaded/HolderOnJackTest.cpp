/*
 * Runs StndlPluginHolder against a JACK test server that starts only after the holder is built. A
 * stored JACK setup makes the holder try JACK at construction, report through the message shower
 * that no server runs, and still keep JACK as its device type. Once the server starts, the holder
 * reopens the device by itself with the stored input.
 */
#include "../ProbeProcessor.h"

#include "app/StndlPluginHolder.h"
#include "platform/jack/JackAudioDeviceType.h"
#include "support/JackTestRig.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace
{
using kestrelon::test::JackTestServer;
using kestrelon::test::runMessageLoopUntil;

// A stored set-up on JACK whose server is not running at start waits for it, as after a
// stop, and says so; once the server runs, it opens by itself and plays.
TEST (HolderOnJack, AStoredSetUpWaitsForAServerThatIsNotRunningAtStart)
{
    JackTestServer server (false);

    juce::PropertySet settings;
    juce::XmlElement setUp ("DEVICESETUP");
    setUp.setAttribute ("deviceType", cmn::JackAudioDeviceType::typeName);
    setUp.setAttribute ("audioOutputDeviceName", "system");
    setUp.setAttribute ("audioInputDeviceName", "system");
    // The holder reads this setup while it is being built, so it must be stored before
    // construction.
    settings.setValue (cmn::StndlPluginHolder::audioSetupKey, &setUp);

    juce::StringArray told;
    cmn::StndlPluginHolder holder (&settings, {}, {}, [] { return std::make_unique<kestrelon::test::ProbeProcessor>(); });
    holder.setMessageShower ([&told] (const juce::String&, const juce::String& text, bool) { told.add (text); });

    // The shower is set only after construction, yet one message is expected at once. So the
    // notice raised during construction must reach a shower set later.
    ASSERT_EQ (told.size(), 1);
    EXPECT_TRUE (told[0].contains ("No JACK server is running, so the audio device \"system\" (JACK) could not be opened.")) << told[0];
    EXPECT_TRUE (told[0].endsWith ("Once the JACK server runs, the program opens it by itself.")) << told[0];
    EXPECT_EQ (holder.deviceManager.getCurrentAudioDeviceType(), cmn::JackAudioDeviceType::typeName);

    ASSERT_TRUE (server.start());
    // Reopening happens on the message loop, so the loop is run until the second message arrives,
    // for at most 60000 ms.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return told.size() == 2; }, 60000)) << "never back";
    EXPECT_EQ (told[1], "The audio device \"system\" (JACK) is back and plays again as before.");

    auto* device = holder.deviceManager.getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    EXPECT_TRUE (device->isPlaying());
    // Shows that the reopened device uses the stored input name rather than a default.
    EXPECT_EQ (holder.deviceManager.getAudioDeviceSetup().inputDeviceName, "system");
}
} // namespace
