#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <array>
#include <atomic>
#include <functional>
#include <utility>

namespace cmn
{
class ServerDeviceType;

/**
    Notices an audio device that stops or fails while it plays, which the framework
    only shows as a changed device state: a JACK server that ends closes the device
    from the server's side, and a device may report an error. The player is told once
    per stop, with the reason the device gives or, when it gives none, the one its
    kind of device has. A device that closed itself is then closed in the device
    manager too, so the audio setup shows no device and choosing it opens it anew.

    A device whose type runs on a sound server (JACK) comes back by itself: the type
    looks for the server until it runs again, and the set-up that played (input and
    output, channels) is opened again and the player told so once it plays. A device of
    that set-up that is not there by then is left out and the player is told what is
    missing. An opening that fails (the server went again, or does not let the program
    in yet) is tried again at the next look that finds the server. Only the player's own
    choice of a device or of another type in the meantime ends the wait.

    The current device type, when it runs on a server, keeps that server in view, so
    the audio setup's lists follow the server as it comes and goes.

    What the player does in the audio setup is no failure: choosing no device, no
    channels or another device stops the device on the message thread, and that is
    not told (a device that then fails to open is reported by the audio setup itself).

    Message thread only, but for noteDeviceError() and noteDeviceStopped(), which the
    device's own threads call.
*/
class DeviceStopWatcher  : private juce::ChangeListener,
                           private juce::AsyncUpdater
{
public:
    /** Shows a message to the player: a title, the text and whether it tells of a failure. */
    using Teller = std::function<void (const juce::String& title, const juce::String& text, bool isFailure)>;

    DeviceStopWatcher (juce::AudioDeviceManager& manager, Teller teller);
    ~DeviceStopWatcher() override;

    /** From the device's own thread (an audio device callback's audioDeviceError): keeps
        the first error since the device last ran well and has it told on the message
        thread. The text is copied into a buffer of its own, without allocating; the
        message thread is woken by a posted message, as the device manager wakes it
        when a device stops. */
    void noteDeviceError (const juce::String& message) noexcept;

    /** From an audio device callback's audioDeviceStopped, on whichever thread stopped
        the device: off the message thread the device stopped itself (the device
        manager stops it only on the message thread), which is told. */
    void noteDeviceStopped() noexcept;

    /** Looks at the device now; every change of the device manager's state calls it. */
    void check();

    /** True while a stopped device waits for its server to run again. */
    bool isWaitingForServer() const noexcept    { return waitingTypeName.isNotEmpty(); }

    /** Waits for the server of the type to run, as for a device that stopped, and opens
        the set-up then: for a set-up that could not open because its server was not
        there. False when the type runs on no server. */
    bool waitForServer (const juce::String& typeName, const juce::AudioDeviceManager::AudioDeviceSetup& setUp);

    /** The message about a device that stopped, or reported an error and plays on, and
        why; a stopped device that comes back by itself says so. */
    static juce::String describeStop (const juce::String& deviceName, const juce::String& typeName,
                                      const juce::String& reason, bool stillPlaying, bool comesBack = false);

    /** The device manager's type of that name when it runs on a server; null otherwise. */
    static ServerDeviceType* findServerType (juce::AudioDeviceManager& manager, const juce::String& typeName);

    /** Why a device stopped when it gave no reason of its own. */
    static juce::String defaultReason (const juce::String& typeName);

    static constexpr const char* title = "Audio device stopped";
    static constexpr const char* backTitle = "Audio device back";

    /** How many looks that find the server running, but a device of the set-up missing,
        wait for that device before the rest is opened without it. */
    static constexpr int looksForMissingDevices = 3;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void handleAsyncUpdate() override;
    juce::String takeDeviceError();
    ServerDeviceType* findServerType (const juce::String& typeName)  { return findServerType (deviceManager, typeName); }
    void keepCurrentServerInView();
    void stopWaitingForServer();
    void serverRunsAgain();
    void openAgain (juce::AudioDeviceManager::AudioDeviceSetup setUp, bool inputThere, bool outputThere);

    juce::AudioDeviceManager& deviceManager;
    Teller tell;
    bool toldSinceItPlayed = false;
    std::atomic<bool> stoppedOnItsOwn { false };

    // While a device waits for its server: its type's name, the stored set-up then (a
    // change is the player's choice), the set-up that played, and how many looks found
    // the server without all of the set-up's devices.
    juce::String waitingTypeName, storedSetUpAtStop;
    juce::AudioDeviceManager::AudioDeviceSetup stoppedSetUp;
    int looksWithoutDevices = 0;

    // The error a device reported, handed from its thread: "free" (empty), "writing",
    // "full" until the message thread has read it.
    enum ErrorSlot { errorFree, errorWriting, errorFull };
    std::atomic<int> errorSlot { errorFree };
    std::array<char, 512> errorText {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceStopWatcher)
};
} // namespace cmn
