#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <cstdlib>
#include <limits>

// Header-only, and needing no more of the framework than its graphics module: the art
// generator lays out the panel face with these same rules, so that the wells and value
// windows it prints lie exactly under the knobs the program puts there.

namespace cmn
{
/** Where a control sits on the control panel (as fractions of the panel) and how
    its film-strip frame is drawn inside it (offset and drawn size in frame pixels). */
struct ControlStripPlacement
{
    double x = 0.0;     // left edge, fraction of the panel's width
    double y = 0.0;     // top edge, fraction of the panel's height
    double w = 0.0;     // width, fraction of the panel's width
    double h = 0.0;     // height, fraction of the panel's height
    int dx = 0;         // offset of the drawn frame, in frame pixels
    int dy = 0;
    int drawW = 0;      // drawn size in frame pixels: the frame is scaled by drawW / frameW
    int drawH = 0;

    /** The control's bounds on a panel of this size: the smallest whole-pixel
        rectangle holding the exact one. */
    juce::Rectangle<int> getBoundsOnPanel (int panelWidth, int panelHeight) const noexcept
    {
        const auto width = (double) panelWidth;
        const auto height = (double) panelHeight;

        const auto left = clampToInt (std::floor (width * x));
        const auto top = clampToInt (std::floor (height * y));
        const auto right = clampToInt (std::ceil (width * x + width * w));
        const auto bottom = clampToInt (std::ceil (height * y + height * h));

        return { left, top, right - left, bottom - top };
    }

    /** A frame shifted more sideways than up or down leaves room for the value box on
        its right; any other has its value box below. */
    bool hasValueBoxOnRight() const noexcept    { return std::abs (dx) > std::abs (dy); }

    /** How a frame of frameW x frameH pixels is drawn into an area: fitted and centred
        in it, scaled by drawW / frameW and drawH / frameH, then shifted by (dx, dy)
        frame pixels at the fitted size. */
    juce::AffineTransform getFrameTransform (int frameW, int frameH, juce::Rectangle<float> area) const noexcept
    {
        const juce::Rectangle<float> frameBounds (0.0f, 0.0f, (float) frameW, (float) frameH);
        const auto fit = juce::RectanglePlacement (juce::RectanglePlacement::centred).getTransformToFit (frameBounds, area);
        const auto fitted = frameBounds.transformedBy (fit);

        return fit.scaled ((float) drawW / (float) frameW, (float) drawH / (float) frameH)
                  .translated ((float) dx * fitted.getWidth() / (float) frameW,
                               (float) dy * fitted.getHeight() / (float) frameH);
    }

private:
    static int clampToInt (double value) noexcept
    {
        return (int) juce::jlimit ((double) std::numeric_limits<int>::min(),
                                   (double) std::numeric_limits<int>::max(), value);
    }
};

//==============================================================================
/** The control panel's size from its face image, and the layout of a knob with its
    value box. */
struct ControlPanelLayout
{
    /** The panel shows its face image at this fraction of the image's pixel size. */
    static constexpr float faceScale = 0.4f;

    /** The panel's size for a face image of this size, as a rectangle at the origin. */
    static juce::Rectangle<int> getPanelBounds (int faceImageWidth, int faceImageHeight) noexcept
    {
        return { juce::roundToInt (faceScale * (float) faceImageWidth),
                 juce::roundToInt (faceScale * (float) faceImageHeight) };
    }

    /** The value box size a knob asks its slider for (the framework's default). */
    static constexpr int valueBoxWidth = 80;
    static constexpr int valueBoxHeight = 20;

    enum class ValueBoxSide { none, left, right, above, below };

    struct KnobAreas
    {
        juce::Rectangle<int> knob;
        juce::Rectangle<int> valueBox;
    };

    /** Where a knob of width x height turns and where its value box lies. The asked
        box size is first limited to the knob less 30 pixels across (box beside it) or
        15 down (box below or above); the box is then 3/4 of that width, and beside the
        knob 3/4 of that again, halves rounding to even. A box on the right is centred
        in the strip right of a height x height square. */
    static KnobAreas layOutKnob (ValueBoxSide side, int width, int height,
                                 int boxWidth = valueBoxWidth, int boxHeight = valueBoxHeight) noexcept
    {
        KnobAreas areas { { 0, 0, width, height }, {} };

        if (side == ValueBoxSide::none)
            return areas;

        const bool sideways = side == ValueBoxSide::left || side == ValueBoxSide::right;
        const auto reservedWidth = sideways ? 30 : 0;
        const auto reservedHeight = sideways ? 0 : 15;

        const auto boxW = juce::jmax (0, juce::jmin (width - reservedWidth, boxWidth));
        const auto boxH = juce::jmax (0, juce::jmin (height - reservedHeight, boxHeight));

        auto bw = roundHalfToEven (0.75 * boxW);

        if (sideways)
            bw = roundHalfToEven (0.75 * bw);

        switch (side)
        {
            case ValueBoxSide::left:
            {
                const auto left = juce::jmin (bw, width);
                areas.knob = { left, 0, width - left, height };
                areas.valueBox = { 0, 0, left, boxH };
                break;
            }

            case ValueBoxSide::right:
                areas.valueBox = { width - (width - height - bw) / 2 - bw, (height - boxH) / 2, bw, boxH };
                break;

            case ValueBoxSide::below:
                areas.knob = { 0, 0, width, height - juce::jmin (boxH, height) };
                areas.valueBox = { (width - bw) / 2, height - boxH, bw, boxH };
                break;

            case ValueBoxSide::above:
                areas.valueBox = { 0, 0, bw, boxH };
                break;

            case ValueBoxSide::none:
                break;
        }

        return areas;
    }

private:
    // Nearest integer with halves going to the even neighbour (34.5 gives 34).
    static int roundHalfToEven (double value) noexcept    { return (int) std::nearbyint (value); }
};
} // namespace cmn
