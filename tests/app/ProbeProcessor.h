/*
 * Provides a stereo-in, stereo-out audio processor for tests. Each processBlock stores the block's
 * length, the input channel count and the largest absolute input sample over all input channels in
 * atomics, then fills every channel with a fixed value. A test can thus read from another thread
 * what audio reached the processor, and recognise its output by that value.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace kestrelon::test
{
/** A stereo processor that remembers the loudest input it was given and plays a
    constant, so a test can see what reached it and what left it. */
class ProbeProcessor : public juce::AudioProcessor
{
public:
    static constexpr float outputValue = 0.25f;

    ProbeProcessor()
        : AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo())
                                           .withOutput ("Output", juce::AudioChannelSet::stereo()))
    {
    }

    const juce::String getName() const override                 { return "Probe"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}

    using AudioProcessor::processBlock;

    // The input is measured before any channel is overwritten, since the output fill replaces the
    // samples in the same buffer.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        lastNumSamples = buffer.getNumSamples();
        lastNumInputs = getTotalNumInputChannels();
        float peak = 0.0f;

        // Only input channels count toward the peak; any further channels in the buffer are left
        // out.
        for (int ch = 0; ch < getTotalNumInputChannels(); ++ch)
            peak = juce::jmax (peak, buffer.getMagnitude (ch, 0, buffer.getNumSamples()));

        lastInputPeak = peak;

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), outputValue, buffer.getNumSamples());
    }

    double getTailLengthSeconds() const override                { return 0.0; }
    bool acceptsMidi() const override                           { return false; }
    bool producesMidi() const override                          { return false; }
    juce::AudioProcessorEditor* createEditor() override         { return nullptr; }
    bool hasEditor() const override                             { return false; }
    int getNumPrograms() override                               { return 1; }
    int getCurrentProgram() override                            { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override            { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    // Atomic because the audio thread writes these and the test reads them; -1 marks that no block
    // has been processed yet.
    std::atomic<int> lastNumSamples { -1 }, lastNumInputs { -1 };
    std::atomic<float> lastInputPeak { -1.0f };
};
} // namespace kestrelon::test
