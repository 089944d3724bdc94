#pragma once

#include "platform/jack/JackClients.h"
#include "platform/jack/JackWorker.h"

#include <juce_audio_devices/juce_audio_devices.h>

namespace cmn
{
/**
    An audio device on the JACK server: the program as a JACK client ("Kestrelon") with
    one port per port of the chosen input and output clients ("in_1", "out_1", ...),
    the chosen channels connected to them. A channel plays while its port has a
    connection, so connections made from outside count as well.

    The client is opened with the device (open()) and closed with it (close(), or the
    device going), both on the JackWorker's thread, one after the other: the message
    thread waits for an opening, and so for the closing of the client before it, at
    most answerTimeoutMs, and never for a closing alone. An opening succeeds once the
    server has run the client. Until it opens, the device answers from the server as
    its device type last saw it.

    When the server ends, the device stops on its own: its callback hears
    audioDeviceStopped from the library's thread, and it reports itself closed, with
    no rate and no block size, until it is opened again. So it does when the server,
    still there, has not run its client for stalledAfterMs: the program's side of the
    JACK library may have lost track of the server, and only closing every client of
    the program and opening anew brings the sound back (JackClients). Message thread
    only, but for what the client's callbacks do.
*/
class JackAudioDevice  : public juce::AudioIODevice,
                         private juce::Timer
{
public:
    static constexpr int answerTimeoutMs = 10000;
    static constexpr int stalledAfterMs = 5000;
    static constexpr const char* serverEndedText = "The JACK server has ended";
    static constexpr const char* stalledText = "The JACK server has stopped running the program";

    JackAudioDevice (const juce::String& inputDeviceName, const juce::String& outputDeviceName,
                     const JackServerView& view, const juce::String& clientNameToUse,
                     std::shared_ptr<JackWorker> worker, std::shared_ptr<JackClients> clients,
                     std::function<void()> onChannelsChanged);
    ~JackAudioDevice() override;

    const juce::String inputName, outputName;

    juce::StringArray getOutputChannelNames() override      { return outputChannelNames; }
    juce::StringArray getInputChannelNames() override       { return inputChannelNames; }
    juce::Array<double> getAvailableSampleRates() override;
    juce::Array<int> getAvailableBufferSizes() override;
    int getDefaultBufferSize() override                     { return getCurrentBufferSizeSamples(); }

    juce::String open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                       double sampleRate, int bufferSizeSamples) override;
    void close() override;
    bool isOpen() override;
    void start (juce::AudioIODeviceCallback* callback) override;
    void stop() override;
    bool isPlaying() override;
    juce::String getLastError() override                    { return lastError; }

    int getCurrentBufferSizeSamples() override;
    double getCurrentSampleRate() override;
    int getCurrentBitDepth() override                       { return 32; }
    juce::BigInteger getActiveOutputChannels() const override   { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override    { return activeInputs; }
    int getOutputLatencyInSamples() override;
    int getInputLatencyInSamples() override;
    int getXRunCount() const noexcept override;

    /** The client's name on the server, while it is open; empty otherwise. */
    juce::String getClientName() const;

private:
    void timerCallback() override;
    void updateActiveChannels();
    void setActiveChannels (const juce::BigInteger& inputs, const juce::BigInteger& outputs);

    const juce::String clientName;
    const std::shared_ptr<JackWorker> worker;
    const std::shared_ptr<JackClients> clients;
    const std::function<void()> channelsChanged;

    juce::StringArray inputChannelNames, outputChannelNames;
    double viewedSampleRate = 0.0;
    int viewedBufferSize = 0;

    std::shared_ptr<JackClient> client;
    juce::BigInteger activeInputs, activeOutputs;
    juce::String lastError;
    juce::uint64 cyclesSeen = 0;
    int stillChecks = 0;
    static constexpr int stillChecksToStall = 5;

    JUCE_DECLARE_WEAK_REFERENCEABLE (JackAudioDevice)
    JUCE_DECLARE_NON_COPYABLE (JackAudioDevice)
};
} // namespace cmn
