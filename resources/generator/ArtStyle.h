#pragma once

#include <juce_graphics/juce_graphics.h>

namespace artgen
{

/** The colours the art is painted in: the program's dark palette, plus the pedal's
    own inks (its yellow frame, which is also the output meter's caption colour, and
    the meter greens and reds).
*/
namespace ink
{
    const juce::Colour windowBackground { 0xff0e1621 };
    const juce::Colour panel            { 0xff17212b };
    const juce::Colour accent           { 0xff276899 };
    const juce::Colour text             { 0xfffcfcfc };
    const juce::Colour secondaryText    { 0xff708499 };
    const juce::Colour frameYellow      { 0xffffcc02 };
    const juce::Colour alarmRed         { 0xffe92539 };
    const juce::Colour plateTop         { 0xff1c2026 };
    const juce::Colour plateBottom      { 0xff0a0c0f };
    const juce::Colour printWhite       { 0xffeeeae0 };
    const juce::Colour meterGreen       { 0xff35d07f };
    const juce::Colour meterYellow      { 0xfff5c518 };
    const juce::Colour meterRed         { 0xffff3d3d };
}

/** The two faces the art is lettered in, loaded from the DejaVu font files so the
    pictures do not depend on which fonts the machine would otherwise pick.
*/
class ArtFonts
{
public:
    /** Loads DejaVu Sans and DejaVu Sans Bold from the folder; false if either is missing. */
    static bool load (const juce::File& fontFolder);

    static juce::Font regular (float height);
    static juce::Font bold (float height);

    /** Bold capitals with extra letter spacing, as printed on the pedal. */
    static juce::Font lettering (float height, float spacing);
};

/** Small drawing helpers shared by the pieces of art. */
namespace paint
{
    /** Draws text centred on a point, one line. */
    void centredText (juce::Graphics& g, const juce::String& text, juce::Font font,
                      juce::Point<float> centre, juce::Colour colour);

    /** Fills a path with a soft shadow under it. */
    void dropShadow (juce::Graphics& g, const juce::Path& path, juce::Colour colour,
                     int radius, juce::Point<int> offset);

    /** Softens an image with a small [1 2 1] blur, so that it stays clean when the
        program draws it scaled down with plain bilinear sampling.
    */
    void soften (juce::Image& image);
}

} // namespace artgen
