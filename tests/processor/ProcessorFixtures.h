#pragma once

#include "processor/KestrelonProcessor.h"
#include "processor/PluginProcessor.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <map>

namespace kestrelon::test
{

/** A processor base with one product parameter and a pass-through sound that counts
    its calls, to look at the base's behaviour alone. */
class PassThroughProcessor  : public cmn::PluginProcessor
{
public:
    PassThroughProcessor() : cmn::PluginProcessor (&addParameters) {}

    static void addParameters (ParameterLayout& layout)
    {
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "drive", 1 }, "Drive",
                                                                 juce::NormalisableRange<float> (0.0f, 100.0f, 1.0f),
                                                                 50.0f));
    }

    juce::AudioProcessorEditor* createEditor() override   { return nullptr; }
    void prepareProcessing (double, int) override          { ++preparations; }
    void releaseProcessing() override                      {}

    void processAudio (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        ++processedBlocks;
        lastProcessedPeak = buffer.getMagnitude (0, buffer.getNumSamples());
    }

    float transformParameterValue (const juce::String& id, float raw) override
    {
        ++transformCalls[id];
        return cmn::PluginProcessor::transformParameterValue (id, raw);
    }

    int preparations = 0;
    int processedBlocks = 0;
    float lastProcessedPeak = -1.0f;
    std::map<juce::String, int> transformCalls;
};

/** Runs the message loop until the processor's pending update has run. */
inline void runPendingUpdate (cmn::PluginProcessor& processor)
{
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! processor.isUpdatePending(); }));
}

/** Sets a parameter by ID to a normalised value, as a control would. */
inline void setNormalised (cmn::PluginProcessor& processor, const juce::String& id, float normalised)
{
    auto* parameter = processor.parameterTree.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (normalised);
}

/** Sets a parameter by ID to a value in its own units. */
inline void setValue (cmn::PluginProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.parameterTree.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** Runs the function with a counting flag of the calling thread set and returns what it
    counted meanwhile: for counters that global hooks (of allocation, of locking) keep
    in thread-local variables. */
template <typename Function>
long countDuring (bool& counting, long& count, Function&& function)
{
    count = 0;
    counting = true;
    function();
    counting = false;
    return count;
}

inline juce::AudioBuffer<float> makeConstantBuffer (int numChannels, int numSamples, float value)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (auto channel = 0; channel < numChannels; ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), value, numSamples);

    return buffer;
}

/** Processes one block with an empty MIDI buffer. */
inline void process (juce::AudioProcessor& processor, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}

} // namespace kestrelon::test
