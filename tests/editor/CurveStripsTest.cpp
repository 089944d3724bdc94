/*
 * Tests how curve strips work out the area to repaint. Each strips object is reset to a plot
 * rectangle and given lines with a 2-pixel margin. getAreaJoinedWith then joins it with a second
 * object, here an empty one, into a rectangle list.
 */
#include "editor/spectrum/CurveStrips.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using cmn::CurveStrips;

const juce::Rectangle<int> plot (3, 3, 500, 200);

CurveStrips stripsOf (std::initializer_list<juce::Line<float>> lines, juce::Rectangle<int> area = plot)
{
    CurveStrips strips;
    strips.reset (area);

    for (const auto& line : lines)
        strips.addLine (line.getStart(), line.getEnd(), 2.0f);

    return strips;
}

// Subtracting the area from r leaves nothing only when the area covers every pixel of r.
bool covers (const juce::RectangleList<int>& area, juce::Rectangle<int> r)
{
    juce::RectangleList<int> rest (r);
    rest.subtract (area);
    return rest.isEmpty();
}

TEST (CurveStrips, APointThatIsNotANumberRepaintsTheWholePlot)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    // A single endpoint that is not a number gives up on strips and covers the whole plot.
    const auto changed = stripsOf ({ { 10.0f, 50.0f, nan, 60.0f } }).getAreaJoinedWith (stripsOf ({}));
    EXPECT_TRUE (covers (changed, plot));
}

TEST (CurveStrips, CurvesForAnotherPlotRepaintBothPlots)
{
    const juce::Rectangle<int> smaller (3, 3, 300, 100);
    // Two objects reset to different plots cover the larger plot, even with no lines in either.
    const auto changed = stripsOf ({}).getAreaJoinedWith (stripsOf ({}, smaller));
    EXPECT_TRUE (covers (changed, plot));
}

// Spikes scattered across the plot come in a handful of rectangles that still hold
// every spike and its margin, clipped to the plot.
TEST (CurveStrips, ScatteredSpikesComeInAFewRectanglesHoldingEveryOne)
{
    const std::initializer_list<juce::Line<float>> spikes {
        { 4.0f, 190.0f, 10.0f, 20.0f }, { 120.0f, 150.0f, 121.0f, 140.0f }, { 250.0f, 199.0f, 251.0f, 5.0f },
        { 330.0f, 100.0f, 340.0f, 110.0f }, { 420.0f, 60.0f, 425.0f, 64.0f }, { 495.0f, 180.0f, 520.0f, 260.0f },
    };
    const auto changed = stripsOf (spikes).getAreaJoinedWith (stripsOf ({}));

    EXPECT_LE (changed.getNumRectangles(), CurveStrips::maxRuns);
    EXPECT_TRUE (plot.contains (changed.getBounds()));

    for (const auto& spike : spikes)
    {
        // The last spike runs past the plot's right and bottom edges, so each box, grown by the
        // 2-pixel margin and rounded outwards, is clipped to the plot before the check.
        const auto box = juce::Rectangle<float> (spike.getStart(), spike.getEnd()).expanded (2.0f).getSmallestIntegerContainer();
        EXPECT_TRUE (covers (changed, box.getIntersection (plot))) << box.toString();
    }
}
} // namespace
