#include "editor/VUMeter.h"

#include "editor/EditorFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using kestrelon::test::EditorFixture;

constexpr float zeroDecibelLevel = 0.7408182f;  // e^-0.3: where the fader puts 0 dB

class VUMeterTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        meter = std::make_unique<cmn::VUMeter> (*editor, true);
        meter->setLevelMeasurer (measurer);
    }

    void TearDown() override
    {
        meter.reset();
        EditorFixture::TearDown();
    }

    /** Feeds a measurer one block of two channels peaking at the given levels in dBFS. */
    static void measure (cmn::LevelMeasurer& target, float leftDecibels, float rightDecibels = -96.0f)
    {
        juce::AudioBuffer<float> block (2, 64);
        block.clear();
        block.setSample (0, 10, -juce::Decibels::decibelsToGain (leftDecibels, -96.0f));
        block.setSample (1, 20, juce::Decibels::decibelsToGain (rightDecibels, -96.0f));
        target.measureBlock (block, block.getNumSamples());
    }

    void measure (float leftDecibels, float rightDecibels = -96.0f)
    {
        measure (*measurer, leftDecibels, rightDecibels);
    }

    void tick (int times = 1)
    {
        for (int i = 0; i < times; ++i)
            meter->timerCallback();
    }

    cmn::LevelMeasurer::Ptr measurer { new cmn::LevelMeasurer() };
    std::unique_ptr<cmn::VUMeter> meter;
};

TEST_F (VUMeterTest, ZeroDecibelsEndsAtTheZeroMarkAndSixDecibelsFillsTheBar)
{
    measure (0.0f, 6.0f);
    tick();

    EXPECT_NEAR (meter->getDisplayLevel (0), zeroDecibelLevel, 1.0e-5f);
    EXPECT_NEAR (meter->getDisplayLevel (1), 1.0f, 1.0e-5f);
    EXPECT_FALSE (meter->isClipMarkShown (0));
    EXPECT_TRUE (meter->isClipMarkShown (1));

    // Channels the last block did not have show nothing.
    for (int channel = 2; channel < cmn::LevelMeasurer::maxChannels; ++channel)
        EXPECT_EQ (meter->getDisplayLevel (channel), 0.0f);
}

TEST_F (VUMeterTest, ClipMarkComesOnAboveTheThresholdAndHoldsForTwentyTwoTicks)
{
    measure (5.55f, 5.65f);  // shown levels 0.9778 and 0.9827 around the 0.98 threshold
    tick();
    EXPECT_FALSE (meter->isClipMarkShown (0));
    EXPECT_TRUE (meter->isClipMarkShown (1));

    tick (22);
    EXPECT_TRUE (meter->isClipMarkShown (1));
    tick();
    EXPECT_FALSE (meter->isClipMarkShown (1));
}

TEST_F (VUMeterTest, ReleaseFallsThreePercentPerTickDownToTheFloor)
{
    const auto decibelsOfPointNine = 20.0f * std::log (0.9f) + 6.0f;
    measure (decibelsOfPointNine);
    tick();
    ASSERT_NEAR (meter->getDisplayLevel (0), 0.9f, 1.0e-5f);

    // No further peaks: 0.9 x 0.97^k after k ticks; at or below 0.01 after 148, nothing after 149.
    tick (10);
    EXPECT_NEAR (meter->getDisplayLevel (0), 0.9f * std::pow (0.97f, 10.0f), 1.0e-5f);
    tick (137);
    EXPECT_GT (meter->getDisplayLevel (0), 0.01f);
    tick();
    EXPECT_LE (meter->getDisplayLevel (0), 0.01f);
    EXPECT_GT (meter->getDisplayLevel (0), 0.0f);
    tick();
    EXPECT_EQ (meter->getDisplayLevel (0), 0.0f);

    // A new peak above the falling bar shows at once.
    measure (0.0f);
    tick();
    EXPECT_NEAR (meter->getDisplayLevel (0), zeroDecibelLevel, 1.0e-5f);
}

TEST_F (VUMeterTest, HoldsItsMeasurerAndLeavesItBeforeItGoes)
{
    // The meter's own reference keeps the measurer alive.
    auto& audioSide = *measurer;
    measurer = nullptr;
    measure (audioSide, 0.0f);
    tick();
    EXPECT_NEAR (meter->getDisplayLevel (0), zeroDecibelLevel, 1.0e-5f);

    // Once the meter is gone the audio side must not push into it (AddressSanitizer
    // would see a write into freed memory).
    cmn::LevelMeasurer::Ptr keepAlive (&audioSide);
    meter.reset();
    measure (*keepAlive, 0.0f);
}

TEST_F (VUMeterTest, AChannelCountBeyondItsSlotsPaintsEightBars)
{
    // A count set from outside the measurer is kept to the slots the meter has
    // (AddressSanitizer would see the paint read past them).
    meter->setBounds (0, 0, 180, 30);
    meter->setNumChannels (1000);
    tick();
    EXPECT_EQ (meter->numChannels.load(), cmn::LevelMeasurer::maxChannels);
    meter->createComponentSnapshot (meter->getLocalBounds());
}

TEST_F (VUMeterTest, ZeroMarkSitsInPixelColumn138WhereTheFaderPutsZeroDecibels)
{
    // The meter as the status bar lays it out: 180 x 30, caption 41 pixels wide,
    // thumb 63 x 74 scaled to 25.5 x 30.
    meter->setBounds (0, 0, 180, 30);
    auto& fader = meter->getVolumeSlider();
    fader.setValue (0.0);  // moves the thumb off the mark
    measure (-60.0f, -60.0f);
    tick();

    const auto image = meter->createComponentSnapshot (meter->getLocalBounds());
    const auto brightestColumn = [&image] (int y)
    {
        int column = 70;  // right of the thumb
        for (int x = column + 1; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getBrightness() > image.getPixelAt (column, y).getBrightness())
                column = x;
        return column;
    };

    EXPECT_EQ (brightestColumn (10), 138);  // first bar
    EXPECT_EQ (brightestColumn (20), 138);  // second bar

    // The fader's travel is the bars' span: its 0 dB centre lies on the mark, its
    // ends on the bar area's ends.
    const auto centreAt = [&fader] (double value) { return (float) fader.getX() + fader.getPositionOfValue (value); };
    EXPECT_NEAR (centreAt (std::exp (-0.3)), 138.0f, 0.5f);
    EXPECT_NEAR (centreAt (0.0), meter->getBarArea().getX(), 0.5f);
    EXPECT_NEAR (centreAt (1.0), meter->getBarArea().getRight(), 0.5f);
}

} // namespace
