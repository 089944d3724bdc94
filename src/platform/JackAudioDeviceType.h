#pragma once

#include "platform/JackAudioDevice.h"
#include "platform/ServerDeviceType.h"

namespace cmn
{
/**
    The JACK device type ("JACK"): every other client of the JACK server with audio
    outputs is a device to take input from, every one with audio inputs a device to
    play to, named as the client is. The program joins the server as "clientName".

    It looks for devices through a client of its own without ports ("Kestrelon-look"),
    on the JackWorker, waiting for the server at most JackAudioDevice::answerTimeoutMs; a
    server that does not answer in time, like one that does not run, gives no devices and
    the reason why. That client stays open while the server runs: looking again opens
    nothing, and a server that ends with its last client (jackd -T) is not ended by the
    program's own looking before its device has opened. The library is loaded at the
    first look; without it the type has no devices.

    Message thread only.
*/
class JackAudioDeviceType  : public juce::AudioIODeviceType,
                             public ServerDeviceType
{
public:
    static constexpr const char* clientName = "Kestrelon";

    JackAudioDeviceType();
    ~JackAudioDeviceType() override;

    void scanForDevices() override;
    juce::StringArray getDeviceNames (bool wantInputNames) const override;
    int getDefaultDeviceIndex (bool forInput) const override;
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override       { return true; }
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName) override;

    juce::String getWhyNoDevices() const override;
    void watchForServer (std::function<void()> onServerRunning) override;
    void stopWatchingForServer() override;

    static constexpr const char* lookoutName = "Kestrelon-look";

private:
    /** The client the type looks through; the worker's alone. */
    struct Lookout
    {
        std::shared_ptr<JackClient> client;
    };

    const JackLibrary& getLibrary();
    static JackServerView look (const std::shared_ptr<const JackLibrary>& jack, Lookout& lookout);

    std::shared_ptr<const JackLibrary> jack;
    std::shared_ptr<JackWorker> worker = std::make_shared<JackWorker>();
    std::shared_ptr<Lookout> lookout = std::make_shared<Lookout>();
    JackServerView view;
    std::function<void()> serverRunning;
    int watchNumber = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (JackAudioDeviceType)
    JUCE_DECLARE_NON_COPYABLE (JackAudioDeviceType)
};
} // namespace cmn
