#include "PanelLayout.h"

namespace artgen
{

namespace
{
    // The text box the framework gives a slider by default.
    constexpr int textBoxWidth = 80;
    constexpr int textBoxHeight = 20;
}

juce::Array<PanelLayout::Knob> PanelLayout::knobs()
{
    static const Placement placements[] = {
        { "DRIVE",    0.0644783, 0.34466,  0.0855803, 0.504854, 0,   -14 },
        { "BLEND",    0.196952,  0.436893, 0.0656506, 0.417476, 0,   -15 },
        { "Bass",     0.328253,  0.606796, 0.10551,   0.237864, -25, 0 },
        { "Middle",   0.445487,  0.606796, 0.10551,   0.237864, -25, 0 },
        { "Treble",   0.563892,  0.606796, 0.10551,   0.237864, -25, 0 },
        { "Presence", 0.681125,  0.606796, 0.10551,   0.237864, -25, 0 },
        { "LEVEL",    0.851114,  0.34466,  0.0855803, 0.504854, 0,   -14 },
    };

    const auto panelWidth = juce::roundToInt (0.4f * (float) faceWidth);
    const auto panelHeight = juce::roundToInt (0.4f * (float) faceHeight);

    juce::Array<Knob> result;

    for (auto& placement : placements)
        result.add (layOut (placement, panelWidth, panelHeight));

    return result;
}

PanelLayout::Knob PanelLayout::layOut (const Placement& p, int panelWidth, int panelHeight)
{
    const auto W = (double) panelWidth, H = (double) panelHeight;
    const auto left = (int) std::floor (W * p.x), top = (int) std::floor (H * p.y);
    const auto right = (int) std::ceil (W * p.x + W * p.w), bottom = (int) std::ceil (H * p.y + H * p.h);
    const auto w = right - left, h = bottom - top;

    const bool boxRight = std::abs (p.dx) > std::abs (p.dy);
    juce::Rectangle<int> box;

    if (boxRight)
    {
        const auto tbW = juce::jmax (0, juce::jmin (w - 30, textBoxWidth));
        const auto tbH = juce::jmax (0, juce::jmin (h, textBoxHeight));
        const auto bw = juce::roundToInt (0.75 * juce::roundToInt (0.75 * tbW));
        box = { w - (w - h - bw) / 2 - bw, (h - tbH) / 2, bw, tbH };
    }
    else
    {
        const auto tbW = juce::jmax (0, juce::jmin (w, textBoxWidth));
        const auto tbH = juce::jmax (0, juce::jmin (h - 15, textBoxHeight));
        const auto bw = juce::roundToInt (0.75 * tbW);
        box = { (w - bw) / 2, h - tbH, bw, tbH };
    }

    // The knob draws its frame fitted square and centred in the whole knob (the
    // value box lies over it), then moved by its offset.
    const auto side = (float) juce::jmin (w, h);
    const auto scale = side / (float) knobFrameSize;
    auto frame = juce::Rectangle<float> (side, side).withCentre (juce::Rectangle<int> (w, h).toFloat().getCentre())
                     .translated ((float) p.dx * scale, (float) p.dy * scale);

    // From the panel back onto the face image.
    const auto toFace = juce::AffineTransform::translation ((float) left, (float) top)
                            .scaled ((float) faceWidth / (float) panelWidth, (float) faceHeight / (float) panelHeight);

    return { p.label, boxRight, frame.transformedBy (toFace), box.toFloat().transformedBy (toFace) };
}

float PanelLayout::pointerAngle (int frame)
{
    return startAngle + (endAngle - startAngle) * (float) frame / (float) (knobFrameCount - 1);
}

} // namespace artgen
