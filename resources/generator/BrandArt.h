#pragma once

#include <juce_graphics/juce_graphics.h>

namespace artgen
{

/** The product icon and the promotion banners for the maker's other products. */
class BrandArt
{
public:
    /** The product icon at any size: a white line drawing of the pedal with four
        knobs and its name, on a dark rounded square.
    */
    static juce::Image drawProductIcon (int size);

    /** One of the three 728 x 90 RGB banners (1, 2 or 3). */
    static juce::Image drawBanner (int which);

private:
    struct Product
    {
        const char* name;
        const char* kind;
        const char* line;
        juce::Colour colour;
    };

    static void drawBannerPedal (juce::Graphics& g, juce::Rectangle<float> area, const Product& product, int which);
};

} // namespace artgen
