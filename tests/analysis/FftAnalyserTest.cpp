/*
 * Checks FftAnalyser at its edges: how its static mapping turns magnitudes into y positions, how
 * pushSamples guards the ring of queued samples, and what createPath draws before the analyser has
 * been prepared.
 */
#include "analysis/FftAnalyser.h"

#include <gtest/gtest.h>

namespace
{
using Analyser = FftAnalyser<float>;

TEST (FftAnalyser, MagnitudeToYMapsTheDbRangeOntoTheArea)
{
    const juce::Rectangle<float> area (10.0f, 20.0f, 300.0f, 216.0f);

    EXPECT_FLOAT_EQ (Analyser::magnitudeToY (0.0f, -96.0, 12.0, area), area.getBottom());
    // A tiny magnitude far below the -96 dB floor lands on the bottom edge, the same as zero, so
    // the curve never falls out of the area.
    EXPECT_FLOAT_EQ (Analyser::magnitudeToY (1e-9f, -96.0, 12.0, area), area.getBottom());
    // The range -96 to +12 dB spans 108 dB; a magnitude of 1 is 0 dB, 12 dB below the top, so its
    // y is 12/108 of the height down from area.getY().
    EXPECT_FLOAT_EQ (Analyser::magnitudeToY (1.0f, -96.0, 12.0, area), area.getY() + area.getHeight() * 12.0f / 108.0f);
    // A magnitude beyond the top of the range maps above the area, so the top end is not clamped.
    EXPECT_LT (Analyser::magnitudeToY (10.0f, -96.0, 12.0, area), area.getY());
}

TEST (FftAnalyser, ABlockThatWouldFillTheRingIsDropped)
{
    Analyser analyser;
    ASSERT_EQ (analyser.getRingLength(), Analyser::initialRingLength);

    juce::AudioBuffer<float> tooLarge (1, Analyser::initialRingLength);
    tooLarge.clear();
    // A block of exactly the ring's length is refused whole and queues nothing, while one sample
    // shorter is taken, so the ring never becomes completely full.
    EXPECT_FALSE (analyser.pushSamples (tooLarge, 1));
    EXPECT_EQ (analyser.getNumQueued(), 0);

    juce::AudioBuffer<float> fits (1, Analyser::initialRingLength - 1);
    fits.clear();
    EXPECT_TRUE (analyser.pushSamples (fits, 1));
    EXPECT_EQ (analyser.getNumQueued(), Analyser::initialRingLength - 1);
}

TEST (FftAnalyser, MoreChannelsThanTheBufferHasAreNotRead)
{
    Analyser analyser;
    juce::AudioBuffer<float> mono (1, 256);
    mono.clear();

    // Asking for 8 channels of a mono buffer still queues exactly 256 samples: the channel count
    // is limited to what the buffer has.
    EXPECT_TRUE (analyser.pushSamples (mono, 8));
    EXPECT_EQ (analyser.getNumQueued(), 256);
}

TEST (FftAnalyser, BeforePrepareTheCurveIsOnlyItsStartPoint)
{
    Analyser analyser;
    juce::Path path;
    analyser.createPath (path, { 0.0f, 0.0f, 800.0f, 200.0f }, 20.0f, 20000.0f, -96.0, 12.0);

    // Unprepared, the path holds only its start point at the area's bottom-left, (0, 200), with no
    // segments after it.
    juce::Path::Iterator it (path);
    ASSERT_TRUE (it.next());
    EXPECT_EQ (it.elementType, juce::Path::Iterator::startNewSubPath);
    EXPECT_EQ (it.x1, 0.0f);
    EXPECT_EQ (it.y1, 200.0f);
    EXPECT_FALSE (it.next());
}
} // namespace
