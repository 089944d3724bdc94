#include "app/ProbeProcessor.h"
#include "app/StndlPluginHolder.h"
#include "support/FakeAudioDevice.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace
{
using kestrelon::test::ProbeProcessor;

constexpr float inputValue = 0.5f;

/** A two-in, two-out sound card whose own thread calls the audio callback block after
    block, from start until stop, as a driver's thread does; it opens at the rate and
    buffer size it is asked for. Its input is a constant. */
class RunningFakeDevice  : public kestrelon::test::FakeAudioDevice,
                           private juce::Thread
{
public:
    static constexpr const char* typeName = "Running fake";

    RunningFakeDevice()
        : FakeAudioDevice (256, 2, 2, 44100.0, typeName), juce::Thread ("Fake card")
    {
    }

    ~RunningFakeDevice() override  { close(); }

    juce::StringArray getOutputChannelNames() override      { return { "Out 1", "Out 2" }; }
    juce::StringArray getInputChannelNames() override       { return { "In 1", "In 2" }; }
    juce::Array<double> getAvailableSampleRates() override  { return { 44100.0, 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override     { return { 64, 256, 512 }; }

    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double rate, int bufferSize) override
    {
        close();
        sampleRate = rate > 0.0 ? rate : 44100.0;
        bufferSizeSamples = bufferSize > 0 ? bufferSize : getDefaultBufferSize();
        return {};
    }

    void close() override                                   { stop(); }

    void start (juce::AudioIODeviceCallback* newCallback) override
    {
        stop();

        if (newCallback == nullptr)
            return;

        callback = newCallback;
        callback->audioDeviceAboutToStart (this);
        startThread();
    }

    void stop() override
    {
        if (callback == nullptr)
            return;

        stopThread (-1);
        callback->audioDeviceStopped();
        callback = nullptr;
    }

    bool isPlaying() override                               { return callback != nullptr; }
    int getCurrentBufferSizeSamples() override              { return bufferSizeSamples; }
    double getCurrentSampleRate() override                  { return sampleRate; }

private:
    void run() override
    {
        juce::AudioBuffer<float> input (2, bufferSizeSamples), output (2, bufferSizeSamples);

        while (! threadShouldExit())
        {
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::fill (input.getWritePointer (ch), inputValue, bufferSizeSamples);

            callback->audioDeviceIOCallbackWithContext (input.getArrayOfReadPointers(), 2,
                                                        output.getArrayOfWritePointers(), 2,
                                                        bufferSizeSamples, {});

            // Leaves the other threads time to run; what the test sees does not depend on it.
            juce::Thread::sleep (1);
        }
    }

    double sampleRate = 44100.0;
    int bufferSizeSamples = 256;
    juce::AudioIODeviceCallback* callback = nullptr;
};

class RunningFakeDeviceType  : public juce::AudioIODeviceType
{
public:
    RunningFakeDeviceType() : juce::AudioIODeviceType (RunningFakeDevice::typeName) {}

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override          { return { "Fake card" }; }
    int getDefaultDeviceIndex (bool) const override                 { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool) const override  { return device != nullptr ? 0 : -1; }
    bool hasSeparateInputsAndOutputs() const override               { return false; }

    juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override
    {
        return new RunningFakeDevice();
    }
};

// The device's thread plays through the holder while the message thread mutes and
// unmutes the input and changes the device's rate and buffer size, as the audio setup
// does. Under ThreadSanitizer this shows that what the two threads share is handed over
// cleanly.
TEST (HolderThreads, TheCallbackRunsWhileTheMuteAndTheDeviceSetUpChange)
{
    ProbeProcessor* probe = nullptr;
    cmn::StndlPluginHolder holder (nullptr, {}, {}, [&probe]
    {
        auto processor = std::make_unique<ProbeProcessor>();
        probe = processor.get();
        return std::unique_ptr<juce::AudioProcessor> (std::move (processor));
    });

    auto& devices = holder.deviceManager;
    devices.addAudioDeviceType (std::make_unique<RunningFakeDeviceType>());
    devices.setCurrentAudioDeviceType (RunningFakeDevice::typeName, true);
    ASSERT_NE (devices.getCurrentAudioDevice(), nullptr);
    ASSERT_EQ (devices.getCurrentAudioDeviceType(), juce::String (RunningFakeDevice::typeName));

    struct Step { bool muted; double rate; int bufferSize; };
    const Step steps[] = { { true, 44100.0, 256 }, { false, 48000.0, 64 }, { true, 48000.0, 512 },
                           { false, 44100.0, 512 }, { false, 48000.0, 256 }, { true, 44100.0, 64 } };

    for (const auto& step : steps)
    {
        holder.shouldMuteInput = step.muted;

        auto setUp = devices.getAudioDeviceSetup();
        setUp.sampleRate = step.rate;
        setUp.bufferSize = step.bufferSize;
        ASSERT_EQ (devices.setAudioDeviceSetup (setUp, true), juce::String());

        // Blocks of the new size arrive, with the input the mute lets through.
        const auto expectedInput = step.muted ? 0.0f : inputValue;
        EXPECT_TRUE (kestrelon::test::runMessageLoopUntil ([&]
        {
            return probe->lastNumSamples.load() == step.bufferSize && probe->lastInputPeak.load() == expectedInput;
        }, 20000)) << "muted " << step.muted << ", " << step.rate << " Hz, " << step.bufferSize << " samples";

        EXPECT_EQ (probe->getSampleRate(), step.rate);
    }
}
} // namespace
