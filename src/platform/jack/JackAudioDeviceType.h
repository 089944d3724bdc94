#pragma once

#include "platform/ServerDeviceType.h"
#include "platform/jack/JackAudioDevice.h"

namespace cmn
{
/**
    The JACK device type ("JACK"): every other client of the JACK server with audio
    outputs is a device to take input from, every one with audio inputs a device to
    play to, named as the client is. The program joins the server as "clientName" (or
    the name the server gives it when a second copy of the program has that one): its
    own clients are no devices.

    It looks for devices through a client of its own without ports ("Kestrelon-look"),
    on the JackWorker, waiting for the server at most JackAudioDevice::answerTimeoutMs; a
    server that does not answer in time, like one that does not run, gives no devices and
    the reason why. The lookout stays open while the type is in use or watches for the
    server: looking again opens nothing, and a server that ends with its last client
    (jackd -T) is not ended by the program's own looking before its device has opened.
    A lookout opened by a look while the type is not in use is closed once the type
    hears that it still is not (keepInView() without a function). The library is loaded at the first look;
    without it the type has no devices.

    Message thread only.
*/
class JackAudioDeviceType  : public juce::AudioIODeviceType,
                             public ServerDeviceType
{
public:
    static constexpr const char* typeName = "JACK";
    static constexpr const char* clientName = "Kestrelon";
    static constexpr const char* lookoutName = "Kestrelon-look";

    JackAudioDeviceType();
    ~JackAudioDeviceType() override;

    void scanForDevices() override;
    juce::StringArray getDeviceNames (bool wantInputNames) const override;
    int getDefaultDeviceIndex (bool forInput) const override;
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override       { return true; }
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName) override;

    juce::String getWhyNoDevices() const override;
    bool isServerRunning() const override                   { return view.serverRuns; }
    void keepInView (std::function<void()> onDevicesChanged) override;
    void watchForServer (std::function<void()> onServerRunning) override;
    void stopWatchingForServer() override;

private:
    bool loadLibrary();
    bool keepsLookout() const noexcept      { return devicesChanged != nullptr || serverRunning != nullptr; }
    void updateLooking (bool restart);
    void closeLookoutUnlessKept();
    void looked (JackServerView newView);
    void lookoutEnded();

    std::shared_ptr<const JackLibrary> jack;
    std::shared_ptr<JackWorker> worker = std::make_shared<JackWorker>();
    std::shared_ptr<JackClients> clients;
    JackServerView view;
    std::function<void()> devicesChanged, serverRunning;
    bool looking = false, lookoutMayBeOpen = false;
    int lookNumber = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (JackAudioDeviceType)
    JUCE_DECLARE_NON_COPYABLE (JackAudioDeviceType)
};
} // namespace cmn
