#include "app/DeviceStopWatcher.h"

#include "platform/ServerDeviceType.h"
#include "platform/jack/JackAudioDeviceType.h"

namespace cmn
{
namespace
{
    const juce::String inTheAudioSetup (" in the audio setup (\"Audio/MIDI Settings...\" in the main menu).");

    /** "the audio device "name" (type)", or "the audio device" when it has no name. */
    juce::String nameTheDevice (const juce::String& deviceName, const juce::String& typeName)
    {
        return deviceName.isNotEmpty() ? "the audio device \"" + deviceName + "\" (" + typeName + ")"
                                       : juce::String ("the audio device");
    }

    juce::String startOfSentence (const juce::String& text)
    {
        return text.substring (0, 1).toUpperCase() + text.substring (1);
    }

    juce::String storedSetUpOf (const juce::AudioDeviceManager& manager)
    {
        const auto stored = manager.createStateXml();
        return stored != nullptr ? stored->toString() : juce::String();
    }

    /** The device's name as the device manager gives it: the output's, or the input's
        when there is no output. */
    juce::String deviceNameOf (const juce::AudioDeviceManager::AudioDeviceSetup& setUp)
    {
        return setUp.outputDeviceName.isNotEmpty() ? setUp.outputDeviceName : setUp.inputDeviceName;
    }
} // namespace

DeviceStopWatcher::DeviceStopWatcher (juce::AudioDeviceManager& manager, Teller teller)
    : deviceManager (manager), tell (std::move (teller))
{
    deviceManager.addChangeListener (this);
    check();
}

DeviceStopWatcher::~DeviceStopWatcher()
{
    stopWaitingForServer();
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
    keepCurrentServerInView();

    auto* device = deviceManager.getCurrentAudioDevice();
    const auto error = takeDeviceError();
    const auto closed = device != nullptr && ! device->isOpen();
    const auto playing = ! closed && device != nullptr && device->isPlaying();

    // The device manager drops a device it could not open or start: one it still holds
    // that is closed has closed itself, though no callback may have heard of it (a JACK
    // device whose server ends while it restarts its callback on the message thread).
    const auto stopped = stoppedOnItsOwn.exchange (false, std::memory_order_acquire) || closed;

    // The player's own choice in the audio setup (a device, none, another device type)
    // ends the wait for the server.
    if (isWaitingForServer()
         && (device != nullptr || deviceManager.getCurrentAudioDeviceType() != waitingTypeName
              || storedSetUpOf (deviceManager) != storedSetUpAtStop))
        stopWaitingForServer();

    if (! stopped && error.isEmpty())
    {
        if (playing)
            toldSinceItPlayed = false;

        return;
    }

    const auto typeName = device != nullptr ? device->getTypeName() : deviceManager.getCurrentAudioDeviceType();
    const auto closesItself = stopped && device != nullptr && ! playing;
    const auto comesBack = closesItself && findServerType (typeName) != nullptr;

    if (! std::exchange (toldSinceItPlayed, true))
    {
        const auto name = device != nullptr ? device->getName() : juce::String();
        auto reason = error;

        if (reason.isEmpty() && device != nullptr)
            reason = device->getLastError().trim();

        if (reason.isEmpty())
            reason = defaultReason (typeName);

        const auto text = describeStop (name, typeName, reason, playing, comesBack);
        juce::Logger::writeToLog (text);
        tell (title, text, true);
    }

    // A device stopped from its own side stays the current one, showing no rate and
    // no buffer size, and choosing it again would change nothing: it goes, so the
    // audio setup shows no device and opens it anew when it is chosen.
    if (closesItself)
    {
        const auto setUp = deviceManager.getAudioDeviceSetup();
        deviceManager.closeAudioDevice();

        if (comesBack)
            waitForServer (typeName, setUp);

        deviceManager.sendChangeMessage();
    }
}

//==============================================================================
ServerDeviceType* DeviceStopWatcher::findServerType (juce::AudioDeviceManager& manager, const juce::String& typeName)
{
    for (auto* type : manager.getAvailableDeviceTypes())
        if (type->getTypeName() == typeName)
            return dynamic_cast<ServerDeviceType*> (type);

    return nullptr;
}

void DeviceStopWatcher::keepCurrentServerInView()
{
    // The audio setup shows the current type's lists: a server that comes or goes
    // changes them, and the setup hears it as a change of the device manager. (Before
    // the device manager has chosen a type, it may not have its types yet.)
    const auto current = deviceManager.getCurrentAudioDeviceType();

    if (current.isEmpty())
        return;

    for (auto* type : deviceManager.getAvailableDeviceTypes())
        if (auto* server = dynamic_cast<ServerDeviceType*> (type))
            server->keepInView (type->getTypeName() != current ? std::function<void()>()
                                                               : [this] { deviceManager.sendChangeMessage(); });
}

bool DeviceStopWatcher::waitForServer (const juce::String& typeName, const juce::AudioDeviceManager::AudioDeviceSetup& setUp)
{
    auto* type = findServerType (typeName);

    if (type == nullptr)
        return false;

    waitingTypeName = typeName;
    stoppedSetUp = setUp;
    storedSetUpAtStop = storedSetUpOf (deviceManager);
    looksWithoutDevices = 0;
    type->watchForServer ([this] { serverRunsAgain(); });
    return true;
}

void DeviceStopWatcher::stopWaitingForServer()
{
    if (auto* type = findServerType (std::exchange (waitingTypeName, {})))
        type->stopWatchingForServer();
}

void DeviceStopWatcher::serverRunsAgain()
{
    auto* type = deviceManager.getCurrentDeviceTypeObject();

    if (type == nullptr || deviceManager.getCurrentAudioDevice() != nullptr
         || deviceManager.getCurrentAudioDeviceType() != waitingTypeName)
    {
        stopWaitingForServer();
        return;
    }

    // The type's lists are those of the look that found the server.
    const auto isThere = [type] (const juce::String& name, bool isInput)
    {
        return name.isEmpty() || type->getDeviceNames (isInput).contains (name);
    };

    const auto inputThere = isThere (stoppedSetUp.inputDeviceName, true);
    const auto outputThere = isThere (stoppedSetUp.outputDeviceName, false);

    // The server's other clients may come up after it: they get a few looks.
    if (! (inputThere && outputThere) && ++looksWithoutDevices < looksForMissingDevices)
        return;

    openAgain (stoppedSetUp, inputThere, outputThere);
}

void DeviceStopWatcher::openAgain (juce::AudioDeviceManager::AudioDeviceSetup setUp, bool inputThere, bool outputThere)
{
    const auto typeName = deviceManager.getCurrentAudioDeviceType();
    const auto device = nameTheDevice (deviceNameOf (setUp), typeName);
    const auto which = startOfSentence (device);
    const auto missingInput = setUp.inputDeviceName;
    const auto missingOutput = setUp.outputDeviceName;

    if (! inputThere)
        setUp.inputDeviceName.clear();

    if (! outputThere)
        setUp.outputDeviceName.clear();

    juce::String text;
    auto failed = true;

    if (setUp.inputDeviceName.isEmpty() && setUp.outputDeviceName.isEmpty())
    {
        stopWaitingForServer();
        text = "The " + typeName + " server is back, but " + device
             + " is not there, so nothing is heard.\nChoose a device" + inTheAudioSetup;
    }
    else if (const auto error = deviceManager.setAudioDeviceSetup (setUp, false);
             error.isNotEmpty() || deviceManager.getCurrentAudioDevice() == nullptr)
    {
        // Not chosen by the player, and no fault of the set-up: the server has gone again,
        // or does not let the program in yet. The stored set-up stays as it was, and the
        // next look that finds the server tries again.
        juce::Logger::writeToLog ("The " + typeName + " server is back, but " + device + " could not be opened yet: "
                                  + error.trim().trimCharactersAtEnd (".") + ". The program tries again.");
        looksWithoutDevices = 0;
        return;
    }
    else if (! inputThere)
    {
        text = which + " is back and plays again, but its input \"" + missingInput
             + "\" is not there, so nothing played into the program is heard.\nChoose an input" + inTheAudioSetup;
    }
    else if (! outputThere)
    {
        text = which + " is back, but its output \"" + missingOutput
             + "\" is not there, so nothing is heard.\nChoose an output" + inTheAudioSetup;
    }
    else
    {
        text = which + " is back and plays again as before.";
        failed = false;
    }

    stopWaitingForServer();
    juce::Logger::writeToLog (text);
    tell (backTitle, text, failed);
}

//==============================================================================
juce::String DeviceStopWatcher::defaultReason (const juce::String& typeName)
{
    if (typeName == JackAudioDeviceType::typeName)
        return "The JACK server has ended, or it has disconnected the program.";

    return "The device stopped without giving a reason.";
}

juce::String DeviceStopWatcher::describeStop (const juce::String& deviceName, const juce::String& typeName,
                                              const juce::String& reason, bool stillPlaying, bool comesBack)
{
    const auto what = stillPlaying ? " reported a failure, so the sound may break off.\n"
                                   : " has stopped, so nothing is heard.\n";
    const auto next = comesBack ? juce::String ("\nOnce it is back, the program opens it again by itself.")
                                : "\nOnce it is back, choose it again" + inTheAudioSetup;

    return startOfSentence (nameTheDevice (deviceName, typeName)) + what + reason + next;
}
} // namespace cmn
