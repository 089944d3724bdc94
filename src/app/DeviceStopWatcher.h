#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <array>
#include <atomic>
#include <functional>
#include <utility>

namespace cmn
{
/**
    Notices an audio device that stops or fails while it plays, which the framework
    only shows as a changed device state: a JACK server that ends closes the device
    from the server's side, and a device may report an error. The player is told once
    per stop, with the reason the device gives or, when it gives none, the one its
    kind of device has. A device that closed itself is then closed in the device
    manager too, so the audio setup shows no device and choosing it opens it anew.

    What the player does in the audio setup is no failure: choosing no device, no
    channels or another device stops the device on the message thread, and that is
    not told (a device that then fails to open is reported by the audio setup itself).

    Message thread only, but for noteDeviceError().
*/
class DeviceStopWatcher  : private juce::ChangeListener,
                           private juce::AsyncUpdater
{
public:
    /** Shows a message to the player: a title and the text. */
    using Teller = std::function<void (const juce::String& title, const juce::String& text)>;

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

    /** The message about a device that stopped, or reported an error and plays on, and why. */
    static juce::String describeStop (const juce::String& deviceName, const juce::String& typeName,
                                      const juce::String& reason, bool stillPlaying);

    /** Why a device stopped when it gave no reason of its own. */
    static juce::String defaultReason (const juce::String& typeName);

    static constexpr const char* title = "Audio device stopped";

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void handleAsyncUpdate() override;
    juce::String takeDeviceError();

    juce::AudioDeviceManager& deviceManager;
    Teller tell;
    bool toldSinceItPlayed = false;
    std::atomic<bool> stoppedOnItsOwn { false };

    // The error a device reported, handed from its thread: "free" (empty), "writing",
    // "full" until the message thread has read it.
    enum ErrorSlot { errorFree, errorWriting, errorFull };
    std::atomic<int> errorSlot { errorFree };
    std::array<char, 512> errorText {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceStopWatcher)
};
} // namespace cmn
