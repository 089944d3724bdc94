#include "app/DeviceStopWatcher.h"

namespace cmn
{
DeviceStopWatcher::DeviceStopWatcher (juce::AudioDeviceManager& manager, Teller teller)
    : deviceManager (manager), tell (std::move (teller))
{
    deviceManager.addChangeListener (this);
    check();
}

DeviceStopWatcher::~DeviceStopWatcher()
{
    deviceManager.removeChangeListener (this);
    cancelPendingUpdate();
}

void DeviceStopWatcher::noteDeviceError (const juce::String& message) noexcept
{
    auto expected = (int) errorFree;

    // A second error before the first was read adds nothing the player needs.
    if (! errorSlot.compare_exchange_strong (expected, errorWriting, std::memory_order_acquire))
        return;

    message.copyToUTF8 (errorText.data(), errorText.size());
    errorSlot.store (errorFull, std::memory_order_release);
    triggerAsyncUpdate();
}

juce::String DeviceStopWatcher::takeDeviceError()
{
    if (errorSlot.load (std::memory_order_acquire) != errorFull)
        return {};

    const auto text = juce::String::fromUTF8 (errorText.data()).trim();
    errorSlot.store (errorFree, std::memory_order_release);
    return text;
}

void DeviceStopWatcher::changeListenerCallback (juce::ChangeBroadcaster*)
{
    check();
}

void DeviceStopWatcher::handleAsyncUpdate()
{
    check();
}

void DeviceStopWatcher::noteDeviceStopped() noexcept
{
    // The device manager stops its device on the message thread; from any other, the
    // device stopped itself.
    if (juce::MessageManager::existsAndIsCurrentThread())
        return;

    stoppedOnItsOwn.store (true, std::memory_order_release);
    triggerAsyncUpdate();
}

void DeviceStopWatcher::check()
{
    auto* device = deviceManager.getCurrentAudioDevice();
    const auto error = takeDeviceError();
    const auto stopped = stoppedOnItsOwn.exchange (false, std::memory_order_acquire);
    const auto playing = device != nullptr && device->isOpen() && device->isPlaying();

    if (! stopped && error.isEmpty())
    {
        if (playing)
            toldSinceItPlayed = false;

        return;
    }

    if (! std::exchange (toldSinceItPlayed, true))
    {
        const auto name = device != nullptr ? device->getName() : juce::String();
        const auto typeName = device != nullptr ? device->getTypeName() : deviceManager.getCurrentAudioDeviceType();
        auto reason = error;

        if (reason.isEmpty() && device != nullptr)
            reason = device->getLastError().trim();

        if (reason.isEmpty())
            reason = defaultReason (typeName);

        const auto text = describeStop (name, typeName, reason, playing);
        juce::Logger::writeToLog (text);
        tell (title, text);
    }

    // A device stopped from its own side stays the current one, showing no rate and
    // no buffer size, and choosing it again would change nothing: it goes, so the
    // audio setup shows no device and opens it anew when it is chosen.
    if (stopped && device != nullptr && ! playing)
    {
        deviceManager.closeAudioDevice();
        deviceManager.sendChangeMessage();
    }
}

juce::String DeviceStopWatcher::defaultReason (const juce::String& typeName)
{
    if (typeName == "JACK")
        return "The JACK server has ended, or it has disconnected the program.";

    return "The device stopped without giving a reason.";
}

juce::String DeviceStopWatcher::describeStop (const juce::String& deviceName, const juce::String& typeName,
                                              const juce::String& reason, bool stillPlaying)
{
    const auto which = deviceName.isNotEmpty() ? "The audio device \"" + deviceName + "\" (" + typeName + ")"
                                               : "The audio device";
    const auto what = stillPlaying ? " reported a failure, so the sound may break off.\n"
                                   : " has stopped, so nothing is heard.\n";

    return which + what + reason
           + "\nOnce it is back, choose it again in the audio setup (\"Audio/MIDI Settings...\" in the main menu).";
}
} // namespace cmn
