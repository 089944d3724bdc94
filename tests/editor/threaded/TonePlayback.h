#pragma once

#include "processor/PluginProcessor.h"
#include "support/MessageLoop.h"

#include <cmath>

namespace kestrelon::test
{
constexpr double toneSampleRate = 44100.0;
constexpr int toneBlockSize = 512;

/** Plays a signal (a sample for each sample index) through the processor until both
    analysers have a full history of frames of it. */
template <typename Signal>
void playSignal (cmn::PluginProcessor& processor, Signal&& signal)
{
    juce::AudioBuffer<float> block (2, toneBlockSize);
    juce::MidiBuffer midi;
    juce::int64 index = 0;
    int inputFrames = 0, outputFrames = 0;

    for (int blocks = 0; blocks < 2000 && (inputFrames < 6 || outputFrames < 6); ++blocks)
    {
        for (int i = 0; i < toneBlockSize; ++i, ++index)
        {
            const auto v = signal (index);
            block.setSample (0, i, v);
            block.setSample (1, i, v);
        }

        processor.processBlock (block, midi);
        pollUntil ([&] { return processor.inputAnalyser.getNumQueued() < 4 * FftAnalyser<float>::fftSize; });
        inputFrames += processor.inputAnalyser.testAndClearNewData() ? 1 : 0;
        outputFrames += processor.outputAnalyser.testAndClearNewData() ? 1 : 0;
    }
}

/** Plays a bass-like tone with overtones through the processor until both analysers
    have a full history of frames. */
inline void playTone (cmn::PluginProcessor& processor)
{
    playSignal (processor, [] (juce::int64 index)
    {
        const auto t = (double) index / toneSampleRate;
        return (float) (0.3 * std::sin (2.0 * M_PI * 110.0 * t) + 0.1 * std::sin (2.0 * M_PI * 330.0 * t)
                        + 0.03 * std::sin (2.0 * M_PI * 1760.0 * t));
    });
}

/** Prepares the processor for the tone and lets its pending update run. The analysers
    decide when the audio has stopped by a clock that stands still, so however slowly
    the tone is fed, they never mix their own silence into the curves. */
inline void prepareForTone (cmn::PluginProcessor& processor)
{
    for (auto* analyser : { &processor.inputAnalyser, &processor.outputAnalyser })
        analyser->setClock ([] { return juce::int64 (0); });

    processor.prepareToPlay (toneSampleRate, toneBlockSize);
    runMessageLoopUntil ([&] { return ! processor.isUpdatePending(); });
}
} // namespace kestrelon::test
