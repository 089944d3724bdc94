/*
 * Works out where each knob frame and value box falls on the face image by running the program's
 * own panel layout. knobs gets the panel rectangle for the face size and passes each knob entry to
 * layOut. layOut sizes the knob on the panel, splits it into knob and value box, places the 64 x
 * 64 frame with the knob's frame transform, and maps both rectangles from panel to face pixels.
 * pointerAngle spreads the frames evenly over the travel.
 */
#include "PanelLayout.h"

namespace artgen
{

juce::Array<PanelLayout::Knob> PanelLayout::knobs()
{
    const auto panel = cmn::ControlPanelLayout::getPanelBounds (faceWidth, faceHeight);
    juce::Array<Knob> result;

    for (auto& knob : KestrelonPanelLayout::knobs)
        result.add (layOut (knob, panel));

    return result;
}

PanelLayout::Knob PanelLayout::layOut (const KestrelonPanelLayout::Knob& knob, juce::Rectangle<int> panel)
{
    using Layout = cmn::ControlPanelLayout;

    const auto& placement = knob.placement;
    const auto bounds = placement.getBoundsOnPanel (panel.getWidth(), panel.getHeight());
    const bool boxRight = placement.hasValueBoxOnRight();
    const auto areas = Layout::layOutKnob (boxRight ? Layout::ValueBoxSide::right : Layout::ValueBoxSide::below,
                                           bounds.getWidth(), bounds.getHeight());

    // The knob draws its frame into the whole knob (the value box lies over it).
    const auto frame = juce::Rectangle<float> ((float) knobFrameSize, (float) knobFrameSize)
                           .transformedBy (placement.getFrameTransform (knobFrameSize, knobFrameSize,
                                                                        bounds.withZeroOrigin().toFloat()));

    // From the panel back onto the face image.
    const auto toFace = juce::AffineTransform::translation ((float) bounds.getX(), (float) bounds.getY())
                            .scaled ((float) faceWidth / (float) panel.getWidth(), (float) faceHeight / (float) panel.getHeight());

    return { knob.faceLabel, boxRight, frame.transformedBy (toFace), areas.valueBox.toFloat().transformedBy (toFace) };
}

float PanelLayout::pointerAngle (int frame)
{
    // Frame 0 gives 1.2 pi (about seven o'clock) and frame 126 gives 2.8 pi (about five o'clock),
    // a travel of 288 degrees; dividing by count minus one puts the last frame exactly on
    // endAngle.
    return startAngle + (endAngle - startAngle) * (float) frame / (float) (knobFrameCount - 1);
}

} // namespace artgen
