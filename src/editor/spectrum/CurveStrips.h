#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace cmn
{
//==============================================================================
/**
    Where curves lie across a plot, in strips of columns: for each strip, the rows from
    the highest to the lowest point that any line reaching into the strip comes within
    a margin of.

    The strips of the curves on screen together with those of the curves replacing
    them hold every pixel that drawing the one in place of the other can change, so a
    new frame repaints only those.
*/
class CurveStrips
{
public:
    static constexpr int stripWidth = 16;

    /** The most rectangles an area of joined strips comes in. */
    static constexpr int maxRuns = 4;

    /** Forgets every line; the strips now span the given plot. */
    void reset (juce::Rectangle<int> plotArea);

    /** Adds each line of a path, a margin around each; a curved piece covers the plot. */
    void addPath (const juce::Path& path, float margin);

    /** Adds a line and the margin around it. A line with a point that is not finite
        covers the whole plot. */
    void addLine (juce::Point<float> start, juce::Point<float> end, float margin);

    /** The strips of these curves joined with those of other ones; the whole plot when
        the two were made for different plots. */
    juce::RectangleList<int> getAreaJoinedWith (const CurveStrips& other) const;

private:
    void coverRows (int firstStrip, int lastStrip, int top, int bottom);
    void coverWholePlot();
    static void mergeRuns (std::vector<juce::Rectangle<int>>& runs);

    juce::Rectangle<int> area;
    std::vector<juce::Range<int>> rows;     // per strip; empty where no line comes
};
} // namespace cmn
