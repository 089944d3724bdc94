#include "analysis/FftAnalyser.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <vector>

namespace
{
using kestrelon::test::pollUntil;
using Analyser = FftAnalyser<float>;
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
constexpr int sineBin = 93;

/** An analyser whose thread decides when the audio has stopped by the test's clock,
    which stands still unless the test moves it: however slowly this test runs, no
    silence is mixed in but where the test says that time has passed. */
struct AnalyserThreadTest  : public testing::Test
{
    AnalyserThreadTest()            { analyser.setClock ([this] { return nowMs.load(); }); }
    ~AnalyserThreadTest() override  { analyser.stopThread (1000); }

    /** Feeds a two-channel sine (0.5 per channel, so 1.0 once mixed) centred on a bin
        without dropping a block, until the given number of frames were computed. */
    void feedSineFrames (int frames)
    {
        juce::AudioBuffer<float> block (2, blockSize);
        const double step = 2.0 * M_PI * sineBin / Analyser::fftSize;
        int computed = 0;

        while (computed < frames)
        {
            for (int i = 0; i < blockSize; ++i, ++sampleIndex)
            {
                const float v = 0.5f * (float) std::sin (step * (double) sampleIndex);
                block.setSample (0, i, v);
                block.setSample (1, i, v);
            }

            ASSERT_TRUE (pollUntil ([&] { return analyser.pushSamples (block, 2); }));

            if (analyser.testAndClearNewData())
                ++computed;
        }
    }

    std::atomic<juce::int64> nowMs { 0 };
    Analyser analyser;
    juce::int64 sampleIndex = 0;
};

TEST_F (AnalyserThreadTest, PrepareSizesTheRingAndTheStarveInterval)
{
    struct Case { double rate; int block; int starveMs; };

    // A hop (2048 samples) and a block, at least 100 ms.
    for (const auto& c : { Case { 44100.0, 512, 100 }, Case { 44100.0, 8192, 232 }, Case { 48000.0, 9600, 243 },
                           Case { 16000.0, 1024, 192 } })
    {
        analyser.prepare (c.rate, c.block);
        EXPECT_TRUE (analyser.isThreadRunning());
        EXPECT_EQ (analyser.getStarveIntervalMs(), c.starveMs);
        EXPECT_EQ (analyser.getRingLength(), (int) c.rate);
    }
}

TEST_F (AnalyserThreadTest, AudioArrivingInTimeAtSixteenKilohertzGetsNoSilenceMixedIn)
{
    // A hop takes 128 ms at 16 kHz and the first frame twice that, both longer than the
    // 100 ms floor of the starve interval: audio that keeps arriving in time must still
    // fill every frame by itself. (AnalyserStarveRule's tests follow the rule itself
    // at every millisecond; this is the thread following it.)
    constexpr double rate = 16000.0;
    constexpr int block = 1024;
    constexpr double blockMs = 1000.0 * block / rate;
    analyser.prepare (rate, block);

    juce::AudioBuffer<float> buffer (1, block);

    for (int b = 0; b < 24; ++b)
    {
        // Each block is handed over when a sound card would have delivered it; one the
        // ring has no room for yet waits, as if the analyser had been quicker.
        nowMs = (juce::int64) (blockMs * b);

        for (int i = 0; i < block; ++i)
            buffer.setSample (0, i, 0.5f * (float) std::sin (2.0 * M_PI * 200.0 * (double) (b * block + i) / rate));

        ASSERT_TRUE (pollUntil ([&] { return analyser.pushSamples (buffer, 1); }));
    }

    EXPECT_TRUE (pollUntil ([&] { return analyser.getNumQueued() < Analyser::fftSize; }));
    EXPECT_EQ (analyser.getNumSilenceSamplesFed(), 0);
    EXPECT_TRUE (analyser.hasNewData());
}

TEST_F (AnalyserThreadTest, ASecondPrepareKeepsTheThreadAndEmptiesTheRing)
{
    analyser.prepare (sampleRate, blockSize);
    juce::AudioBuffer<float> block (1, 1000);
    block.clear();
    analyser.pushSamples (block, 1);

    analyser.prepare (sampleRate, blockSize);
    EXPECT_TRUE (analyser.isThreadRunning());
    EXPECT_EQ (analyser.getNumQueued(), 0);
}

TEST_F (AnalyserThreadTest, AFullScaleSineOnABinCentreReadsMinusSixDb)
{
    // The clock stands still: however long the test thread stalls, no silence gets
    // into the middle of the sine.
    analyser.prepare (sampleRate, 40000);

    // Thirty frames wrap the one-second ring: a wrap read out of order would smear the peak.
    feedSineFrames (30);
    analyser.takeSnapshot();
    const auto& spectrum = analyser.getSnapshot();

    EXPECT_NEAR (spectrum[sineBin], 0.5f, 0.005f);
    EXPECT_NEAR (spectrum[sineBin - 1], 0.25f, 0.005f);
    EXPECT_NEAR (spectrum[sineBin + 1], 0.25f, 0.005f);
    EXPECT_LT (spectrum[sineBin + 20], 1e-4f);
    EXPECT_LT (spectrum[1000], 1e-4f);
}

TEST_F (AnalyserThreadTest, WhenTheFeedStopsTheSpectrumFallsToTheFloor)
{
    analyser.prepare (sampleRate, blockSize);
    feedSineFrames (6);

    // Time passes while nothing arrives: every look finds the interval over again.
    EXPECT_TRUE (pollUntil ([&]
    {
        nowMs += analyser.getStarveIntervalMs() + 1;
        analyser.takeSnapshot();
        const auto& s = analyser.getSnapshot();
        return *std::max_element (s.begin(), s.end()) < 1e-6f;
    }));

    const juce::Rectangle<float> area (0.0f, 0.0f, 800.0f, 200.0f);
    juce::Path path;
    analyser.createPath (path, area, 20.0f, 20000.0f, -96.0, 12.0);

    for (juce::Path::Iterator it (path); it.next();)
        EXPECT_EQ (it.y1, area.getBottom());
}

TEST_F (AnalyserThreadTest, TheCurveStartsAtTheBottomLeftAndSpansTheArea)
{
    analyser.prepare (sampleRate, blockSize);
    feedSineFrames (4);

    const juce::Rectangle<float> area (10.0f, 20.0f, 800.0f, 200.0f);
    juce::Path path;
    analyser.createPath (path, area, 20.0f, 20000.0f, -96.0, 12.0);

    std::vector<juce::Point<float>> points;

    for (juce::Path::Iterator it (path); it.next();)
        points.push_back ({ it.x1, it.y1 });

    ASSERT_GT (points.size(), 3u);
    EXPECT_EQ (points[0], juce::Point<float> (10.0f, 220.0f));

    // Bins 0 and 1 lie below 20 Hz; bin 2 (21.5 Hz) rises at the left edge, then runs right.
    const float firstY = Analyser::magnitudeToY (analyser.getSnapshot()[2], -96.0, 12.0, area);
    EXPECT_EQ (points[1], juce::Point<float> (10.0f, firstY));
    EXPECT_EQ (points[2].x, 10.0f + (float) juce::roundToInt (800.0 * std::log (21.533203f / 20.0f) / std::log (1000.0)));
    EXPECT_EQ (points.back().x, area.getRight());

    for (size_t i = 2; i < points.size(); ++i)
        EXPECT_GT (points[i].x, points[i - 1].x);
}
} // namespace
