#pragma once

#include <juce_graphics/juce_graphics.h>

#include "editor/KestrelonPanelLayout.h"

namespace artgen
{

/** Where the program puts each knob and value box on the control panel, worked out
    with the program's own table and layout rules, so the face can print its wells
    and windows exactly under them.

    The program shows the face at a fraction of its size; positions are worked out on
    that panel and then mapped back onto the face image.
*/
class PanelLayout
{
public:
    static constexpr int faceWidth = KestrelonPanelLayout::faceWidth;
    static constexpr int faceHeight = KestrelonPanelLayout::faceHeight;

    /** Film-strip frames and the knob's travel. */
    static constexpr int knobFrameSize = 64;
    static constexpr int knobFrameCount = 127;

    struct Knob
    {
        juce::String label;
        bool isToneKnob;
        juce::Rectangle<float> frame;     // the drawn 64 x 64 frame, in face pixels
        juce::Rectangle<float> valueBox;  // the value text box, in face pixels
    };

    /** The seven knobs, in the panel's order: drive, blend, bass, middle, treble,
        presence, level.
    */
    static juce::Array<Knob> knobs();

    /** Angle of the knob's pointer at a frame, clockwise from twelve o'clock. */
    static float pointerAngle (int frame);

    static constexpr float startAngle = juce::MathConstants<float>::pi * 1.2f;
    static constexpr float endAngle = juce::MathConstants<float>::pi * 2.8f;

private:
    static Knob layOut (const KestrelonPanelLayout::Knob& knob, juce::Rectangle<int> panel);
};

} // namespace artgen
