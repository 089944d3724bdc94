#include "analysis/AnalyserStarveRule.h"
#include "analysis/FftAnalyser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace
{
constexpr int frameSize = FftAnalyser<float>::fftSize;
constexpr int hopSize = FftAnalyser<float>::hopSize;

/** A sound card that delivers each block once it has been recorded, into an analyser
    that computes a frame the moment a frame of samples is queued, all on the rule's
    clock of whole milliseconds (the latest reading before each block arrives, the
    earliest at each frame: the least time the rule can be given). Returns the time of
    the first block before which the rule would have fed silence, if any. */
std::optional<juce::int64> firstStarvedArrival (double rate, int block, int numFrames)
{
    AnalyserStarveRule rule;
    rule.prepare (rate, block, hopSize, 0);

    int queued = 0;
    int frames = 0;

    for (int k = 0; frames < numFrames; ++k)
    {
        const auto arrival = (juce::int64) std::floor ((double) (k + 1) * block * 1000.0 / rate);

        if (rule.isStarved (arrival))
            return arrival;

        for (queued += block; queued >= frameSize; queued -= hopSize, ++frames)
            rule.frameComputed (arrival);
    }

    return std::nullopt;
}

TEST (AnalyserStarveRule, AudioArrivingInTimeGetsNoSilenceMixedIn)
{
    // At 16 kHz a hop takes 128 ms and the first frame twice that, both longer than the
    // 100 ms floor of the interval; blocks larger than a hop, or of sizes that don't
    // divide it, leave gaps of up to a hop and a block between frames.
    const struct { double rate; int block; } cases[] = {
        { 16000.0, 1024 }, { 16000.0, 1500 }, { 16000.0, 64 }, { 8000.0, 4096 }, { 22050.0, 1500 },
        { 22050.0, 3000 }, { 44100.0, 512 }, { 44100.0, 8192 }, { 44100.0, 16384 }, { 48000.0, 9600 },
        { 96000.0, 32 }, { 192000.0, 2048 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (firstStarvedArrival (c.rate, c.block, 40), std::nullopt) << c.rate << " Hz, blocks of " << c.block;
}

TEST (AnalyserStarveRule, OnceTheAudioStopsSilenceFollowsAfterTheInterval)
{
    AnalyserStarveRule rule;
    rule.prepare (16000.0, 1024, hopSize, 1000);
    ASSERT_EQ (rule.getIntervalMs(), 192);

    // The first frame: the interval and a hop (128 ms) from the start.
    EXPECT_FALSE (rule.isStarved (1000 + 192 + 128));
    EXPECT_TRUE (rule.isStarved (1000 + 192 + 128 + 1));

    rule.frameComputed (5000);
    EXPECT_FALSE (rule.isStarved (5000 + 192));
    EXPECT_TRUE (rule.isStarved (5000 + 192 + 1));
}
} // namespace
