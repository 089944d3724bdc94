#pragma once

#include <juce_graphics/juce_graphics.h>

#include "PanelLayout.h"

namespace artgen
{

/** The pedal face behind the knobs: a black plate in a yellow frame with the
    product's lettering, a recessed well with a scale under each knob and a light
    window under (or beside) each knob where the program prints the value.
*/
class PedalFaceArt
{
public:
    static juce::Image draw();

private:
    static void drawPlate (juce::Graphics& g, juce::Rectangle<float> area);
    static void drawScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float slotAngle);
    static void drawLogo (juce::Graphics& g, float centreX);
    static void drawToneGroup (juce::Graphics& g, const juce::Array<PanelLayout::Knob>& knobs);
    static void drawWell (juce::Graphics& g, const PanelLayout::Knob& knob);
    static void drawValueWindow (juce::Graphics& g, juce::Rectangle<float> box);
    static float knobRadius (const PanelLayout::Knob& knob);
};

} // namespace artgen
