/*
 * Stands in for an audio device with a fixed buffer size and sample rate, reporting the first
 * numInputs inputs and numOutputs outputs as active. It claims to be open but never plays: start,
 * stop and close do nothing, so no callback is ever driven. Each query returns a constant or the
 * constructor's values, so code that reads a device's settings at start sees exactly those
 * numbers.
 */
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace kestrelon::test
{
/** A device that never runs: it only answers what a callback asks at start. */
class FakeAudioDevice : public juce::AudioIODevice
{
public:
    FakeAudioDevice (int bufferSize, int numInputs, int numOutputs, double rate = 48000.0,
                     const juce::String& deviceTypeName = "Fake")
        : AudioIODevice ("Fake", deviceTypeName), bufferSizeSamples (bufferSize), sampleRate (rate)
    {
        // Sets bits 0 to numInputs - 1; for example 2 inputs gives the mask 0b11, and 0 leaves no
        // channel active.
        activeInputs.setRange (0, numInputs, true);
        activeOutputs.setRange (0, numOutputs, true);
    }

    juce::StringArray getOutputChannelNames() override      { return {}; }
    juce::StringArray getInputChannelNames() override       { return {}; }
    // Offers only the one rate and the one buffer size, so any choice made from these lists lands
    // on the constructor's values.
    juce::Array<double> getAvailableSampleRates() override  { return { sampleRate }; }
    juce::Array<int> getAvailableBufferSizes() override     { return { bufferSizeSamples }; }
    int getDefaultBufferSize() override                     { return bufferSizeSamples; }
    // An empty string is JUCE's sign that opening succeeded; the requested channels, rate and size
    // are ignored.
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
    void close() override {}
    bool isOpen() override                                  { return true; }
    void start (juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    // Open but not playing: start never sets this to true.
    bool isPlaying() override                               { return false; }
    juce::String getLastError() override                    { return {}; }
    int getCurrentBufferSizeSamples() override              { return bufferSizeSamples; }
    double getCurrentSampleRate() override                  { return sampleRate; }
    int getCurrentBitDepth() override                       { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override  { return activeInputs; }
    int getOutputLatencyInSamples() override                { return 0; }
    int getInputLatencyInSamples() override                 { return 0; }

private:
    int bufferSizeSamples;
    double sampleRate;
    juce::BigInteger activeInputs, activeOutputs;
};
} // namespace kestrelon::test
