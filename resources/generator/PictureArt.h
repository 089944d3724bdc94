#pragma once

#include <juce_graphics/juce_graphics.h>

namespace artgen
{

/** The decorative pictures: an amplifier stack, a bass guitar, a flame and glowing
    valves behind a grille.
*/
class PictureArt
{
public:
    static juce::Image drawAmplifierStack();  // 256 x 256 RGBA
    static juce::Image drawGuitar();          // 256 x 256 RGBA
    static juce::Image drawFlame();           // 256 x 256 RGBA
    static juce::Image drawValves();          // 626 x 362 RGB
};

} // namespace artgen
