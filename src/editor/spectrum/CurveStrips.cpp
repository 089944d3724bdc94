/*
 * Records, for each 16-column strip of a plot, the span of rows that lines come within a margin
 * of, and turns two such records into a few rectangles that cover both. Call reset before adding
 * lines, since it sizes the strip list to the plot. addPath splits a path into lines for addLine,
 * which clamps each line's box to the plot and widens the strips it touches through coverRows.
 * getAreaJoinedWith unions two records strip by strip, and mergeRuns cuts the result to at most
 * maxRuns rectangles.
 */
#include "editor/spectrum/CurveStrips.h"

#include <cmath>
#include <limits>

namespace cmn
{
void CurveStrips::reset (juce::Rectangle<int> plotArea)
{
    area = plotArea;
    // The strip count rounds up: a 33-pixel-wide plot gives (33 + 15) / 16 = 3 strips, the last
    // covering only column 32, and a negative width gives none.
    rows.assign ((size_t) ((juce::jmax (0, area.getWidth()) + stripWidth - 1) / stripWidth), {});
}

void CurveStrips::addPath (const juce::Path& path, float margin)
{
    juce::Path::Iterator it (path);
    juce::Point<float> subPathStart, last;

    while (it.next())
    {
        using Element = juce::Path::Iterator::PathElementType;
        const juce::Point<float> point { it.x1, it.y1 };

        if (it.elementType == Element::startNewSubPath)
        {
            subPathStart = last = point;
        }
        else if (it.elementType == Element::lineTo)
        {
            addLine (last, point, margin);
            last = point;
        }
        else if (it.elementType == Element::closePath)
        {
            addLine (last, subPathStart, margin);
            last = subPathStart;
        }
        else
        {
            // The analysers' curves are made of lines; a curved piece is not worth
            // bounding tightly, so it covers the whole plot.
            coverWholePlot();
            // The piece's end point is where the next line starts: x2,y2 for a quadratic piece,
            // x3,y3 for a cubic one.
            last = it.elementType == Element::quadraticTo ? juce::Point<float> { it.x2, it.y2 }
                                                          : juce::Point<float> { it.x3, it.y3 };
        }
    }
}

void CurveStrips::addLine (juce::Point<float> start, juce::Point<float> end, float margin)
{
    if (rows.empty())
        return;

    const auto lastStrip = (int) rows.size() - 1;

    if (! (std::isfinite (start.x) && std::isfinite (start.y) && std::isfinite (end.x) && std::isfinite (end.y)))
    {
        coverWholePlot();
        return;
    }

    // Left and right are taken relative to the plot's left edge, so they divide straight into
    // strip indices, while top and bottom are rounded outward to whole rows.
    const auto left = (double) juce::jmin (start.x, end.x) - margin - area.getX();
    const auto right = (double) juce::jmax (start.x, end.x) + margin - area.getX();
    const auto top = std::floor ((double) juce::jmin (start.y, end.y) - margin);
    const auto bottom = std::ceil ((double) juce::jmax (start.y, end.y) + margin);

    if (right < 0.0 || left >= (double) area.getWidth() || bottom <= area.getY() || top >= area.getBottom())
        return;

    // For example, on a 3-strip plot a left of -5 and a right of 40 map to strips 0 (floor(-5/16)
    // = -1, clamped) and 2 (floor(40/16) = 2), and the rows are clamped to the plot.
    const auto stripOf = [lastStrip] (double x) { return (int) juce::jlimit (0.0, (double) lastStrip, std::floor (x / stripWidth)); };
    coverRows (stripOf (left), stripOf (right),
               (int) juce::jmax (top, (double) area.getY()),
               (int) juce::jmin (bottom, (double) area.getBottom()));
}

void CurveStrips::coverWholePlot()
{
    if (! rows.empty())
        coverRows (0, (int) rows.size() - 1, area.getY(), area.getBottom());
}

void CurveStrips::coverRows (int firstStrip, int lastStrip, int top, int bottom)
{
    // An empty range takes the new rows as they are; otherwise it only grows to include them and
    // never shrinks.
    for (auto i = (size_t) firstStrip; i <= (size_t) lastStrip; ++i)
    {
        auto& r = rows[i];
        r = r.isEmpty() ? juce::Range<int> (top, bottom)
                        : juce::Range<int> (juce::jmin (r.getStart(), top), juce::jmax (r.getEnd(), bottom));
    }
}

juce::RectangleList<int> CurveStrips::getAreaJoinedWith (const CurveStrips& other) const
{
    // Strips of different plots do not line up, so the union of both plots is returned whole.
    if (other.area != area)
        return juce::RectangleList<int> (area.getUnion (other.area));

    std::vector<juce::Rectangle<int>> runs;

    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto a = rows[i], b = other.rows[i];

        if (a.isEmpty() && b.isEmpty())
            continue;

        const auto r = a.isEmpty() ? b : b.isEmpty() ? a
                                       : juce::Range<int> (juce::jmin (a.getStart(), b.getStart()), juce::jmax (a.getEnd(), b.getEnd()));
        // The last strip is cut at the plot's right edge, so a 33-wide plot's third run is 33 - 32
        // = 1 column wide.
        const auto x = area.getX() + (int) i * stripWidth;
        runs.push_back ({ x, r.getStart(), juce::jmin (stripWidth, area.getRight() - x), r.getLength() });
    }

    mergeRuns (runs);

    juce::RectangleList<int> joined;

    for (const auto& run : runs)
        joined.addWithoutMerging (run);

    return joined;
}

void CurveStrips::mergeRuns (std::vector<juce::Rectangle<int>>& runs)
{
    // Every rectangle of a clip region costs each drawn shape an edge pair on every row,
    // so neighbours are joined where that adds the fewest pixels, down to a handful.
    const auto areaOf = [] (juce::Rectangle<int> r) { return (juce::int64) r.getWidth() * r.getHeight(); };

    while (runs.size() > (size_t) maxRuns)
    {
        // Only a strictly smaller growth replaces the best, so ties keep the leftmost pair.
        size_t best = 0;
        auto bestGrowth = std::numeric_limits<juce::int64>::max();

        for (size_t i = 0; i + 1 < runs.size(); ++i)
        {
            // Only neighbours in strip order are joined. For example, runs of 16×10 at rows 0-10
            // and 16×20 at rows 5-25, side by side, join to 32×25 = 800, a growth of 800 - 160 -
            // 320 = 320.
            const auto growth = areaOf (runs[i].getUnion (runs[i + 1])) - areaOf (runs[i]) - areaOf (runs[i + 1]);

            if (growth < bestGrowth)
            {
                bestGrowth = growth;
                best = i;
            }
        }

        runs[best] = runs[best].getUnion (runs[best + 1]);
        runs.erase (runs.begin() + (std::ptrdiff_t) best + 1);
    }
}
} // namespace cmn
