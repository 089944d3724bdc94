/*
 * Tests how a level measurer reports per-channel peaks in decibels to its registered clients. Each
 * client keeps the loudest level since its last readAndResetLevel; a read then sets the slot back
 * to -100, while a silent block reports -96. The fixture registers one client in SetUp and removes
 * it in TearDown, so every test starts from an unread slot.
 */
#include "processor/LevelMeasurer.h"

#include <gtest/gtest.h>

namespace
{
using cmn::LevelMeasurer;

// Makes one channel per listed peak: a sine at a tenth of the peak, with the peak itself at the
// middle sample, so the measured peak is exactly the peak's magnitude. For 64 samples and 0.5 on
// channel 1, sample 32 is -0.5 and no other sample exceeds 0.05 in size.
juce::AudioBuffer<float> bufferWithPeaks (std::initializer_list<float> peaks, int numSamples = 64)
{
    juce::AudioBuffer<float> buffer ((int) peaks.size(), numSamples);
    buffer.clear();
    auto channel = 0;

    for (auto peak : peaks)
    {
        // The peak sits in the middle of a quieter signal, negative on odd channels.
        for (auto i = 0; i < numSamples; ++i)
            buffer.setSample (channel, i, 0.1f * peak * std::sin ((float) i));

        // Odd channels get the negative peak, so the measurer must compare magnitudes.
        buffer.setSample (channel, numSamples / 2, (channel % 2 == 0 ? peak : -peak));
        ++channel;
    }

    return buffer;
}

class LevelMeasurerTest  : public ::testing::Test
{
protected:
    void SetUp() override          { measurer->addClient (client); }
    void TearDown() override       { measurer->removeClient (client); }

    LevelMeasurer::Ptr measurer { new LevelMeasurer() };
    LevelMeasurer::Client client;
};

struct PeakCase
{
    float peak;
    float expectedDecibels;

    friend void PrintTo (const PeakCase& c, std::ostream* os)  { *os << "peak=" << c.peak; }
};

class PeakLevels  : public LevelMeasurerTest, public ::testing::WithParamInterface<PeakCase> {};

// Each level is 20 log10 of the peak: 0.5 gives -6.0206, 2.0 gives +6.0206 with no clipping, and
// 0.1 gives -20. A peak of 0 gives the -96 floor.
TEST_P (PeakLevels, AreTwentyLogTenOfThePeak)
{
    const auto [peak, expected] = GetParam();
    const auto buffer = bufferWithPeaks ({ peak, peak });
    measurer->measureBlock (buffer, buffer.getNumSamples());

    EXPECT_EQ (client.numChannels, 2);
    EXPECT_NEAR (client.readAndResetLevel (0), expected, 1.0e-3f);
    EXPECT_NEAR (client.readAndResetLevel (1), expected, 1.0e-3f);
}

INSTANTIATE_TEST_SUITE_P (Table, PeakLevels, ::testing::Values (PeakCase { 0.0f, -96.0f },
                                                                   PeakCase { 0.5f, -6.0206f },
                                                                   PeakCase { 1.0f, 0.0f },
                                                                   PeakCase { 2.0f, 6.0206f },
                                                                   PeakCase { 0.1f, -20.0f },
                                                                   PeakCase { 1.0e-6f, -100.0f }));  // quieter than a read slot: the slot keeps -100

// A fresh slot reads -100. Silence then reports -96, which is louder than -100 and so replaces it.
TEST_F (LevelMeasurerTest, SilenceReplacesAReadLevel)
{
    EXPECT_EQ (client.readAndResetLevel (0), -100.0f);
    const auto silence = bufferWithPeaks ({ 0.0f });
    measurer->measureBlock (silence, silence.getNumSamples());
    EXPECT_EQ (client.readAndResetLevel (0), -96.0f);
}

// The quieter block does not lower the stored -6.02 dB. The first read returns that level and
// resets the slot, so the second read finds -100.
TEST_F (LevelMeasurerTest, KeepsTheLoudestUntilRead)
{
    const auto loud = bufferWithPeaks ({ 0.5f });
    const auto quiet = bufferWithPeaks ({ 0.1f });
    measurer->measureBlock (loud, 64);
    measurer->measureBlock (quiet, 64);

    EXPECT_NEAR (client.readAndResetLevel (0), -6.0206f, 1.0e-3f);
    EXPECT_EQ (client.readAndResetLevel (0), -100.0f);
}

// Ten channels are given, but only the first eight reach the client. Slot 7 holds the 0.1 peak at
// -20 dB, and the two full-scale channels after it are dropped.
TEST_F (LevelMeasurerTest, MeasuresAtMostEightChannels)
{
    const auto buffer = bufferWithPeaks ({ 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.1f, 1.0f, 1.0f });
    measurer->measureBlock (buffer, 64);

    EXPECT_EQ (client.numChannels, 8);
    EXPECT_NEAR (client.readAndResetLevel (0), 0.0f, 1.0e-4f);
    EXPECT_NEAR (client.readAndResetLevel (7), -20.0f, 1.0e-3f);
}

TEST_F (LevelMeasurerTest, AStoredChannelCountIsKeptToTheSlots)
{
    // setNumChannels keeps the count within 0 to 8: 9 and 2^30 become 8, and -1 becomes 0.
    const std::pair<int, int> cases[] = { { 3, 3 }, { 8, 8 }, { 9, 8 }, { 1 << 30, 8 }, { -1, 0 }, { 0, 0 } };

    for (const auto& [given, stored] : cases)
    {
        client.setNumChannels (given);
        EXPECT_EQ (client.numChannels, stored) << given;
    }
}

// Only the first 40 samples count, so the 0.9 at sample 60 is ignored and the 0.1 peak at sample
// 32 gives -20 dB.
TEST_F (LevelMeasurerTest, OnlyTheGivenSamplesCount)
{
    auto buffer = bufferWithPeaks ({ 0.1f }, 64);
    buffer.setSample (0, 60, 0.9f);
    measurer->measureBlock (buffer, 40);
    EXPECT_NEAR (client.readAndResetLevel (0), -20.0f, 1.0e-3f);
}

// A buffer flagged as cleared reports the -96 silence level. The ASSERT confirms the flag is set
// before measuring.
TEST_F (LevelMeasurerTest, ClearedBufferIsSilenceWithoutReading)
{
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    ASSERT_TRUE (buffer.hasBeenCleared());
    measurer->measureBlock (buffer, 64);
    EXPECT_EQ (client.readAndResetLevel (1), -96.0f);
}

// With no channels the count stays 0 and slot 0 keeps its unread -100.
TEST_F (LevelMeasurerTest, NoChannelsChangeNothing)
{
    juce::AudioBuffer<float> buffer (0, 64);
    measurer->measureBlock (buffer, 64);
    EXPECT_EQ (client.numChannels, 0);
    EXPECT_EQ (client.readAndResetLevel (0), -100.0f);
}

// A second client gets the same level, and reset() then empties the first client's slot too, even
// though it was never read. Removing the second client twice does nothing extra, and afterwards it
// receives no further levels.
TEST_F (LevelMeasurerTest, EveryClientHearsAndResetAffectsAll)
{
    LevelMeasurer::Client second;
    measurer->addClient (second);
    const auto buffer = bufferWithPeaks ({ 0.5f });
    measurer->measureBlock (buffer, 64);

    EXPECT_NEAR (second.readAndResetLevel (0), -6.0206f, 1.0e-3f);
    measurer->reset();
    EXPECT_EQ (client.readAndResetLevel (0), -100.0f);

    measurer->removeClient (second);
    measurer->removeClient (second);   // absent: nothing happens
    measurer->measureBlock (buffer, 64);
    EXPECT_EQ (second.readAndResetLevel (0), -100.0f);
}

} // namespace
