#pragma once

#include <juce_graphics/juce_graphics.h>

namespace artgen
{

/** The knob film strip: one black knob with a yellow pointer in every position of
    its travel, frames stacked top to bottom on a transparent ground.
*/
class KnobStripArt
{
public:
    static juce::Image draw();

    /** One knob, lit from above, its pointer at the angle (clockwise from twelve). */
    static void drawKnob (juce::Graphics& g, juce::Point<float> centre, float radius, float angle);
};

} // namespace artgen
