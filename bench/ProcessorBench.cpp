// processBlock of the product processor, stereo at 48 kHz, on the vectorised sound path
// and on the scalar one, beside a plain copy-and-gain pass over the same buffers (the
// floor). Each iteration first copies a fresh input
// block into the work buffer, in both cases, so the two differ only by the processing.
//
// The processor is prepared as the program prepares it, so both spectrum analysers'
// threads run and every block is fed to them, and each level measurer has a reader, as
// the window's two meters are: the feed's and the metering's cost are in the figures.
//
// Counters: time_per_sample is the CPU time per stereo sample (both channels), x_realtime
// the seconds of audio processed per second of CPU. scripts/bench.sh prints them as a
// table with the ratios to the floor.

#include "RunBenchmarksWithJuce.h"
#include "processor/KestrelonProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr double sampleRate = 48000.0;

/** One second of a bass note, the input every iteration reads a block from. */
const juce::AudioBuffer<float>& inputSignal()
{
    static const auto signal = []
    {
        juce::AudioBuffer<float> buffer (2, (int) sampleRate);

        for (auto channel = 0; channel < 2; ++channel)
            for (auto i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto phase = juce::MathConstants<double>::twoPi * 41.2 * (double) i / sampleRate;
                buffer.setSample (channel, i, (float) (0.5 * std::sin (phase + channel) + 0.1 * std::sin (5.0 * phase)));
            }

        return buffer;
    }();

    return signal;
}

/** Copies the next block of the input into the work buffer, wrapping around. */
void copyNextBlock (juce::AudioBuffer<float>& work, int& position)
{
    const auto& input = inputSignal();
    const auto blockSize = work.getNumSamples();

    if (position + blockSize > input.getNumSamples())
        position = 0;

    for (auto channel = 0; channel < 2; ++channel)
        work.copyFrom (channel, 0, input, channel, position, blockSize);

    position += blockSize;
}

void setCounters (benchmark::State& state, int blockSize)
{
    const auto samples = (double) state.iterations() * blockSize;
    state.counters["time_per_sample"] = benchmark::Counter (samples,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["x_realtime"] = benchmark::Counter (samples / sampleRate, benchmark::Counter::kIsRate);
}

void copyAndGain (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    juce::AudioBuffer<float> work (2, blockSize);
    auto position = 0;

    for (auto _ : state)
    {
        copyNextBlock (work, position);
        work.applyGain (0.7f);
        benchmark::DoNotOptimize (work.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    setCounters (state, blockSize);
}

void processBlock (benchmark::State& state, float overdrive, KestrelonProcessor::SoundPath path)
{
    const auto blockSize = (int) state.range (0);

    KestrelonProcessor processor;
    processor.setSoundPath (path);

    if (processor.getSoundPath() != path)
    {
        state.SkipWithError ("this CPU has no AVX2 and FMA");
        return;
    }

    auto* parameter = processor.parameterTree.getParameter (KestrelonProcessor::overdriveId);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (overdrive));
    processor.handleUpdateNowIfNeeded();
    processor.prepareToPlay (sampleRate, blockSize);

    cmn::LevelMeasurer::Client inputMeter, outputMeter;
    processor.inputLevelMeasurer->addClient (inputMeter);
    processor.outputLevelMeasurer->addClient (outputMeter);

    juce::AudioBuffer<float> work (2, blockSize);
    juce::MidiBuffer midi;
    auto position = 0;

    for (auto _ : state)
    {
        copyNextBlock (work, position);
        processor.processBlock (work, midi);
        benchmark::DoNotOptimize (work.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    setCounters (state, blockSize);
    processor.inputLevelMeasurer->removeClient (inputMeter);
    processor.outputLevelMeasurer->removeClient (outputMeter);
    processor.releaseResources();
}

using Path = KestrelonProcessor::SoundPath;

void processBlockDefault (benchmark::State& state)             { processBlock (state, 50.0f, Path::vectorised); }
void processBlockOverdrive100 (benchmark::State& state)        { processBlock (state, 100.0f, Path::vectorised); }
void processBlockScalarDefault (benchmark::State& state)       { processBlock (state, 50.0f, Path::scalar); }
void processBlockScalarOverdrive100 (benchmark::State& state)  { processBlock (state, 100.0f, Path::scalar); }
} // namespace

BENCHMARK (copyAndGain)->Name ("floor_copy_and_gain")->Arg (64)->Arg (512);
BENCHMARK (processBlockDefault)->Name ("processBlock_default")->Arg (64)->Arg (512);
BENCHMARK (processBlockOverdrive100)->Name ("processBlock_overdrive100")->Arg (64)->Arg (512);
BENCHMARK (processBlockScalarDefault)->Name ("processBlock_scalar_default")->Arg (64)->Arg (512);
BENCHMARK (processBlockScalarOverdrive100)->Name ("processBlock_scalar_overdrive100")->Arg (64)->Arg (512);

// The processor's parameter tree needs the message manager.
int main (int argc, char** argv)
{
    return kestrelon::bench::runBenchmarksWithJuce (argc, argv);
}
