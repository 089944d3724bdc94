#pragma once

#include "platform/ServerDeviceType.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <thread>

namespace kestrelon::test
{
/** A device that plays nothing but opens, starts and stops as a real one does, and can
    stop or report an error from a thread of its own, as a JACK device does when its
    server ends. */
class StoppableDevice : public juce::AudioIODevice
{
public:
    StoppableDevice (const juce::String& deviceName, const juce::String& deviceTypeName,
                     const juce::String& inputDeviceName = {}, const juce::String& errorOnOpening = {})
        : AudioIODevice (deviceName, deviceTypeName), inputName (inputDeviceName.isNotEmpty() ? inputDeviceName : deviceName),
          openError (errorOnOpening) {}
    ~StoppableDevice() override { close(); }

    /** From another thread: the device closes itself and tells its callback. */
    void stopOnItsOwn()
    {
        std::thread ([this]
        {
            juce::ScopedLock sl (lock);
            opened = false;

            if (auto* previous = std::exchange (callback, nullptr))
                previous->audioDeviceStopped();
        }).join();
    }

    /** Closes itself while the message thread restarts its callback, as a JACK device
        whose server ends just then: no callback is there to hear of it, and the callback
        given again is refused. */
    void endWhileRestarting()
    {
        auto* playing = callback;
        stop();
        opened = false;
        start (playing);
    }

    /** From another thread: the device reports an error and plays on. */
    void reportError (const juce::String& message)
    {
        std::thread ([this, message]
        {
            juce::ScopedLock sl (lock);

            if (callback != nullptr)
                callback->audioDeviceError (message);
        }).join();
    }

    juce::StringArray getOutputChannelNames() override      { return { "out 1", "out 2" }; }
    juce::StringArray getInputChannelNames() override       { return { "in 1", "in 2" }; }
    // Closed, it has no rate and no block size, as a JACK device whose server ended.
    juce::Array<double> getAvailableSampleRates() override  { return opened ? juce::Array<double> { 48000.0 } : juce::Array<double>(); }
    juce::Array<int> getAvailableBufferSizes() override     { return opened ? juce::Array<int> { 256 } : juce::Array<int>(); }
    int getDefaultBufferSize() override                     { return 256; }

    juce::String open (const juce::BigInteger& ins, const juce::BigInteger& outs, double, int) override
    {
        if (openError.isNotEmpty())
            return openError;

        inputs = ins;
        outputs = outs;
        opened = true;
        return {};
    }

    void close() override
    {
        stop();
        opened = false;
    }

    bool isOpen() override                                  { return opened; }

    void start (juce::AudioIODeviceCallback* newCallback) override
    {
        if (! opened || newCallback == nullptr)
            return;

        newCallback->audioDeviceAboutToStart (this);
        juce::ScopedLock sl (lock);
        callback = newCallback;
    }

    void stop() override
    {
        juce::AudioIODeviceCallback* previous = nullptr;

        {
            juce::ScopedLock sl (lock);
            previous = std::exchange (callback, nullptr);
        }

        if (previous != nullptr)
            previous->audioDeviceStopped();
    }

    bool isPlaying() override                               { juce::ScopedLock sl (lock); return callback != nullptr; }

    const juce::String inputName, openError;
    juce::String getLastError() override                    { return {}; }
    int getCurrentBufferSizeSamples() override              { return opened ? 256 : 0; }
    double getCurrentSampleRate() override                  { return opened ? 48000.0 : 0.0; }
    int getCurrentBitDepth() override                       { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return outputs; }
    juce::BigInteger getActiveInputChannels() const override  { return inputs; }
    int getOutputLatencyInSamples() override                { return 0; }
    int getInputLatencyInSamples() override                 { return 0; }

private:
    juce::CriticalSection lock;
    juce::AudioIODeviceCallback* callback = nullptr;
    std::atomic<bool> opened { false };
    juce::BigInteger inputs, outputs;
};

/** A device type whose devices are StoppableDevices: those in `available` (at first
    "Stoppable 1"), as they were when it last looked for them. With separate inputs, the
    inputs are those in `availableInputs`.

    Its devices run on a server, as JACK's do: it says why it has none (`whyNoDevices`),
    while watched, serverRuns() looks for devices and calls the watcher back, and while in
    use, devicesChange() looks and tells the one that uses it. */
class StoppableDeviceType : public juce::AudioIODeviceType,
                            public cmn::ServerDeviceType
{
public:
    explicit StoppableDeviceType (const juce::String& nameOfType = "Stoppable", bool separateInputs = false)
        : AudioIODeviceType (nameOfType), separate (separateInputs) {}

    void scanForDevices() override
    {
        found = available;
        foundInputs = separate ? availableInputs : available;
    }

    juce::StringArray getDeviceNames (bool forInput) const override     { return forInput ? foundInputs : found; }
    int getDefaultDeviceIndex (bool) const override                     { return 0; }
    bool hasSeparateInputsAndOutputs() const override                   { return separate; }

    int getIndexOfDevice (juce::AudioIODevice* device, bool forInput) const override
    {
        auto* stoppable = dynamic_cast<StoppableDevice*> (device);

        if (stoppable == nullptr)
            return -1;

        return separate ? (forInput ? foundInputs.indexOf (stoppable->inputName) : found.indexOf (stoppable->getName())) : 0;
    }

    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String& inputName) override
    {
        const auto error = failingOpens > 0 ? juce::String ("The server did not answer the program") : juce::String();
        failingOpens = juce::jmax (0, failingOpens - 1);
        return new StoppableDevice (outputName.isNotEmpty() ? outputName : inputName, getTypeName(), inputName, error);
    }

    juce::String getWhyNoDevices() const override       { return found.isEmpty() && foundInputs.isEmpty() ? whyNoDevices : juce::String(); }
    bool isServerRunning() const override               { return ! found.isEmpty() || ! foundInputs.isEmpty(); }
    void keepInView (std::function<void()> onDevicesChanged) override   { devicesChanged = std::move (onDevicesChanged); }
    void watchForServer (std::function<void()> onServerRunning) override    { watcher = std::move (onServerRunning); }
    void stopWatchingForServer() override               { watcher = nullptr; }

    bool isWatched() const                              { return watcher != nullptr; }
    bool isKeptInView() const                           { return devicesChanged != nullptr; }

    /** The server runs (again): the devices are looked for and the watcher told. */
    void serverRuns()
    {
        scanForDevices();

        if (watcher != nullptr)
            watcher();
    }

    /** The server has the devices the lists name now: the one in use hears of it. */
    void devicesChange()
    {
        scanForDevices();

        if (devicesChanged != nullptr)
            devicesChanged();
    }

    /** The channels of a device in use changed: the device manager hears of it. */
    void channelsChange()                               { callDeviceChangeListeners(); }

    juce::StringArray available { "Stoppable 1" };

    /** How many devices made from now on fail to open, as on a server that goes again. */
    int failingOpens = 0;
    juce::StringArray availableInputs;
    juce::String whyNoDevices { "The server is not running" };

private:
    const bool separate;
    juce::StringArray found, foundInputs;
    std::function<void()> watcher, devicesChanged;
};
} // namespace kestrelon::test
