/*
 * Runs the level measurer and the processor under real concurrency: a spawned audio thread
 * measures or processes blocks in a loop while the test thread reads levels, adds and removes
 * clients, resets the measurer or moves every parameter. Blocks carry fixed peaks, so every level
 * read must be one of a few known decibel values. Loop flags and counters shared between threads
 * are atomics, and each audio thread is joined before the assertions that depend on its final
 * state.
 */
#include "processor/KestrelonProcessor.h"
#include "processor/LevelMeasurer.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
using cmn::LevelMeasurer;

/** Two channels at fixed peaks, so every level a reader sees is one of a few. */
juce::AudioBuffer<float> twoPeaks (float left, float right)
{
    // One nonzero sample per channel, so the block's peak on each channel is exactly the value
    // written.
    juce::AudioBuffer<float> buffer (2, 128);
    buffer.clear();
    buffer.setSample (0, 7, left);
    // The right peak is written negative, yet the readers expect the level of its magnitude (0.25
    // gives -12.0412 dB).
    buffer.setSample (1, 99, -right);
    return buffer;
}

TEST (LevelMeasurerThreads, ReadersAndListChangesWhileTheAudioThreadMeasures)
{
    LevelMeasurer::Ptr measurer (new LevelMeasurer());
    LevelMeasurer::Client steady;
    measurer->addClient (steady);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        const auto loud = twoPeaks (0.5f, 0.25f);
        const auto quiet = twoPeaks (0.1f, 0.1f);

        while (running.load())
        {
            measurer->measureBlock ((blocks.load() % 2) == 0 ? loud : quiet, 128);
            ++blocks;
        }
    });

    const auto isKnownLevel = [] (float level)
    {
        // These are 20·log10 of 0.5, 0.25 and 0.1, plus -100 as the one further accepted reading.
        for (const auto known : { -100.0f, -6.0206f, -12.0412f, -20.0f })
            if (std::abs (level - known) < 1.0e-3f)
                return true;

        return false;
    };

    auto reads = 0;
    const auto end = juce::Time::getMillisecondCounter() + 300;

    // Runs for at least 300 ms and at least 100 audio blocks, whichever comes later.
    while (juce::Time::getMillisecondCounter() < end || blocks.load() < 100)
    {
        LevelMeasurer::Client transient;
        measurer->addClient (transient);

        for (auto channel = 0; channel < 2; ++channel)
        {
            ASSERT_TRUE (isKnownLevel (steady.readAndResetLevel (channel)));
            ASSERT_TRUE (isKnownLevel (transient.readAndResetLevel (channel)));
            ++reads;
        }

        // Since reads grows by two per pass, this resets on every eighth pass.
        if (reads % 16 == 0)
            measurer->reset();

        // The measurer keeps a reference to the client, so it must be removed while the local
        // still exists.
        measurer->removeClient (transient);   // before it goes out of scope
    }

    running = false;
    audio.join();

    EXPECT_EQ (steady.numChannels, 2);
    measurer->removeClient (steady);
}

TEST (LevelMeasurerThreads, AMeterKeepsItsMeasurerAliveAfterTheProcessorIsGone)
{
    LevelMeasurer::Client meter;
    LevelMeasurer::Ptr held;

    {
        KestrelonProcessor processor;
        // The shared pointer keeps the measurer alive once the processor is destroyed at the end
        // of this scope.
        held = processor.outputLevelMeasurer;
        held->addClient (meter);
    }

    const auto block = twoPeaks (0.5f, 0.5f);
    std::thread ([&] { held->measureBlock (block, 128); }).join();
    // A peak of 0.5 reads as 20·log10(0.5) ≈ -6.0206 dB.
    EXPECT_NEAR (meter.readAndResetLevel (0), -6.0206f, 1.0e-3f);
    held->removeClient (meter);
}

TEST (ProcessorThreads, TargetsReachTheAudioThreadWithoutARace)
{
    KestrelonProcessor processor;
    // Pending updates are drained on the message loop before prepareToPlay.
    kestrelon::test::runMessageLoopUntil ([&] { return ! processor.isUpdatePending(); });
    processor.prepareToPlay (48000.0, 256);

    LevelMeasurer::Client meter;
    processor.outputLevelMeasurer->addClient (meter);

    std::atomic<bool> running { true };
    std::atomic<bool> allFinite { true };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;

        while (running.load())
        {
            for (auto i = 0; i < 256; ++i)
                for (auto channel = 0; channel < 2; ++channel)
                    buffer.setSample (channel, i, 0.5f * std::sin ((float) i * 0.05f));

            processor.processBlock (buffer, midi);

            // Only the last sample of each block is checked, once per block.
            if (! std::isfinite (buffer.getSample (0, 255)))
                allFinite = false;

            ++blocks;
        }
    });

    // The message thread moves every parameter while the audio thread runs: a number
    // of steps and of blocks, however fast either thread goes.
    for (auto step = 0; step < 100 || blocks.load() < 100; ++step)
    {
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost ((float) ((step * 7 + parameter->getParameterIndex()) % 11) / 10.0f);

        meter.readAndResetLevel (0);
        kestrelon::test::runMessageLoopFor (2);
    }

    running = false;
    audio.join();
    processor.outputLevelMeasurer->removeClient (meter);

    EXPECT_TRUE (allFinite.load());
}
} // namespace
