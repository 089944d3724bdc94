#include "../ProcessorFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <future>
#include <thread>

namespace
{
using kestrelon::test::pollUntil;
using kestrelon::test::PassThroughProcessor;
using kestrelon::test::process;
using kestrelon::test::runPendingUpdate;
using kestrelon::test::setNormalised;

constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;

// The largest block the processor is prepared for.
constexpr int maxBlockSize = 16384;

/** Stereo blocks of a 1 kHz sine, continuing from block to block. */
struct SineSource
{
    juce::AudioBuffer<float>& next()
    {
        for (int i = 0; i < blockSize; ++i, ++index)
        {
            const auto v = 0.5f * (float) std::sin (2.0 * M_PI * 1000.0 * (double) index / sampleRate);
            block.setSample (0, i, v);
            block.setSample (1, i, v);
        }

        return block;
    }

    juce::AudioBuffer<float> block { 2, blockSize };
    juce::int64 index = 0;
};

/** Processes sine blocks, leaving the analysers time to keep up, until the condition holds. */
bool processUntil (cmn::PluginProcessor& processor, SineSource& sine, const std::function<bool()>& condition)
{
    for (int blocks = 0; blocks < 4000; ++blocks)
    {
        if (condition())
            return true;

        process (processor, sine.next());
        pollUntil ([&] { return processor.inputAnalyser.getNumQueued() < 8 * FftAnalyser<float>::fftSize
                           && processor.outputAnalyser.getNumQueued() < 8 * FftAnalyser<float>::fftSize; });
    }

    return condition();
}

float peakOf (const std::vector<float>& spectrum)
{
    return *std::max_element (spectrum.begin(), spectrum.end());
}

struct SpectrumFeed  : public testing::Test
{
    SpectrumFeed()
    {
        // The analysers decide when the audio has stopped by a clock that stands still:
        // however long the test thread stalls, no silence gets into one spectrum and
        // not the other.
        for (auto* analyser : { &processor.inputAnalyser, &processor.outputAnalyser })
            analyser->setClock ([] { return juce::int64 (0); });

        processor.prepareToPlay (sampleRate, maxBlockSize);
        runPendingUpdate (processor);
    }

    ~SpectrumFeed() override { processor.releaseResources(); }

    PassThroughProcessor processor;
    SineSource sine;
};

TEST_F (SpectrumFeed, PrepareStartsAndReleaseStopsBothAnalysers)
{
    EXPECT_TRUE (processor.inputAnalyser.isThreadRunning());
    EXPECT_TRUE (processor.outputAnalyser.isThreadRunning());
    EXPECT_EQ (processor.inputAnalyser.getStarveIntervalMs(), 418);

    processor.releaseResources();
    EXPECT_FALSE (processor.inputAnalyser.isThreadRunning());
    EXPECT_FALSE (processor.outputAnalyser.isThreadRunning());
}

TEST_F (SpectrumFeed, BothSpectraKeepMovingWhileBypassed)
{
    setNormalised (processor, cmn::PluginProcessor::bypassId, 1.0f);
    runPendingUpdate (processor);

    int inputFrames = 0, outputFrames = 0;
    EXPECT_TRUE (processUntil (processor, sine, [&]
    {
        inputFrames += processor.inputAnalyser.testAndClearNewData() ? 1 : 0;
        outputFrames += processor.outputAnalyser.testAndClearNewData() ? 1 : 0;
        return inputFrames >= 6 && outputFrames >= 6;
    }));

    EXPECT_EQ (processor.processedBlocks, 0);

    juce::Path in, out;
    processor.createSpectrumPaths (in, out, { 0, 0, 600, 200 });
    EXPECT_NEAR (peakOf (processor.inputAnalyser.getSnapshot()), peakOf (processor.outputAnalyser.getSnapshot()), 1e-3f);
    EXPECT_GT (peakOf (processor.outputAnalyser.getSnapshot()), 0.3f);
}

TEST_F (SpectrumFeed, InputLevelAtZeroFeedsTheInputSpectrumSilence)
{
    setNormalised (processor, cmn::PluginProcessor::inLevelId, 0.0f);
    runPendingUpdate (processor);

    // Past the level's ramp and a full history of frames.
    int frames = 0;
    EXPECT_TRUE (processUntil (processor, sine, [&]
    {
        frames += processor.inputAnalyser.testAndClearNewData() ? 1 : 0;
        return frames >= 10;
    }));

    juce::Path in, out;
    processor.createSpectrumPaths (in, out, { 0, 0, 600, 200 });
    EXPECT_LT (peakOf (processor.inputAnalyser.getSnapshot()), 1e-6f);
}

TEST_F (SpectrumFeed, SpectrumChangedTakesBothFlagsInOneCall)
{
    EXPECT_TRUE (processUntil (processor, sine, [&]
    {
        return processor.inputAnalyser.hasNewData() && processor.outputAnalyser.hasNewData();
    }));

    // No frame may come between the checks: samples may still be queued.
    processor.inputAnalyser.stopThread (1000);
    processor.outputAnalyser.stopThread (1000);

    EXPECT_TRUE (processor.spectrumChanged());
    EXPECT_FALSE (processor.inputAnalyser.hasNewData());
    EXPECT_FALSE (processor.outputAnalyser.hasNewData());
    EXPECT_FALSE (processor.spectrumChanged());
}

TEST (SpectrumFeedLock, TheAudioThreadSkipsTheFeedInsteadOfWaitingForTheDisplay)
{
    // Not prepared: no analyser thread drains the rings, so what arrives stays counted.
    PassThroughProcessor processor;
    SineSource sine;

    {
        const juce::ScopedLock displayHoldsTheLock (processor.analyserLock);
        auto audio = std::async (std::launch::async, [&] { process (processor, sine.next()); });
        ASSERT_EQ (audio.wait_for (std::chrono::seconds (5)), std::future_status::ready);
    }

    EXPECT_EQ (processor.inputAnalyser.getNumQueued(), 0);
    EXPECT_EQ (processor.outputAnalyser.getNumQueued(), 0);

    std::async (std::launch::async, [&] { process (processor, sine.next()); }).wait();
    EXPECT_EQ (processor.inputAnalyser.getNumQueued(), blockSize);
    EXPECT_EQ (processor.outputAnalyser.getNumQueued(), blockSize);
}

TEST_F (SpectrumFeed, AudioAnalysersAndDisplayRunTogether)
{
    std::atomic<bool> running { true };

    std::thread audio ([&]
    {
        SineSource source;

        // The pause only keeps this thread from taking all the time; what the display
        // sees does not depend on it (a block the ring has no room for is dropped).
        while (running.load())
        {
            process (processor, source.next());
            juce::Thread::sleep (1);
        }
    });

    int changes = 0;
    juce::Path in, out;

    pollUntil ([&]
    {
        if (processor.spectrumChanged())
        {
            ++changes;
            processor.createSpectrumPaths (in, out, { 3, 3, 500, 200 });
        }

        return changes >= 8;
    }, 30000);

    running = false;
    audio.join();

    EXPECT_GE (changes, 8);
    EXPECT_FALSE (in.isEmpty());
    EXPECT_FALSE (out.isEmpty());
}
} // namespace
