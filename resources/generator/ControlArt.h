#pragma once

#include <juce_graphics/juce_graphics.h>

namespace artgen
{

/** The small control pictures of the status bar: the bypass switch in both states,
    the level-meter bars and the volume fader's cap.
*/
class ControlArt
{
public:
    /** 134 x 128: the switch off (knob left, dark track) above the switch on (knob
        right, red track), each 134 x 64.
    */
    static juce::Image drawSwitch();

    /** 189 x 14 RGB: a row of meter segments, dark when unlit; lit, green up to
        -6 dB, yellow up to 0 dB and red above, on the meter's own scale.
    */
    static juce::Image drawMeterBar (bool lit);

    /** 63 x 74: a dark fader cap with a light centre line. */
    static juce::Image drawFaderCap();

private:
    static void drawSwitchState (juce::Graphics& g, juce::Rectangle<float> area, bool on);
};

} // namespace artgen
