/*
 * Paints the product icon and the three product banners into new images, using the shared palette,
 * fonts and paint helpers. The icon is drawn in a 512-unit square scaled to the requested size, so
 * its coordinates stay fixed whatever the size. drawBanner picks a product by number, draws its
 * pedal through drawBannerPedal, and then adds the lettering and the button. All text comes from
 * ArtFonts, so ArtFonts::load must have run first for the intended faces to appear.
 */
#include "BrandArt.h"

#include "ArtStyle.h"

namespace artgen
{

juce::Image BrandArt::drawProductIcon (int size)
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    // Every coordinate below is in 512 units: a size of 256 scales by 0.5, so the 496-unit square
    // becomes 248 pixels.
    g.addTransform (juce::AffineTransform::scale ((float) size / 512.0f));

    const auto square = juce::Rectangle<float> (8.0f, 8.0f, 496.0f, 496.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1f2d3d), 0.0f, square.getY(),
                                             ink::windowBackground, 0.0f, square.getBottom(), false));
    g.fillRoundedRectangle (square, 104.0f);
    g.setColour (ink::accent);
    // Inset by 4, with radius 100 and width 8, the outline lies wholly inside the 104-radius fill.
    g.drawRoundedRectangle (square.reduced (4.0f), 100.0f, 8.0f);

    const auto line = juce::PathStrokeType (14.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    g.setColour (juce::Colours::white);

    // The pedal's body with its two jacks.
    const auto body = juce::Rectangle<float> (128.0f, 72.0f, 256.0f, 372.0f);
    juce::Path outline;
    outline.addRoundedRectangle (body, 34.0f);
    g.strokePath (outline, line);
    g.fillRoundedRectangle (juce::Rectangle<float> (98.0f, 150.0f, 30.0f, 46.0f), 6.0f);
    g.fillRoundedRectangle (juce::Rectangle<float> (384.0f, 150.0f, 30.0f, 46.0f), 6.0f);

    // Four knobs, pointers at different settings.
    const float angles[] = { -2.0f, 0.4f, -0.9f, 1.7f };

    for (int i = 0; i < 4; ++i)
    {
        // i % 2 picks the column (200 or 312) and i / 2 the row (140 or 232), giving a two-by-two
        // grid.
        const auto c = juce::Point<float> (200.0f + 112.0f * (float) (i % 2), 140.0f + 92.0f * (float) (i / 2));
        juce::Path knob;
        knob.addEllipse (juce::Rectangle<float> (68.0f, 68.0f).withCentre (c));
        knob.startNewSubPath (c);
        // The pointer runs from the knob's centre 22 units out at the angle, in radians, staying
        // inside the knob's 34-unit radius.
        knob.lineTo (c.getPointOnCircumference (22.0f, angles[i]));
        g.strokePath (knob, juce::PathStrokeType (12.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // The name plate and the footswitch.
    g.drawLine ({ 160.0f, 292.0f, 352.0f, 292.0f }, 6.0f);
    paint::centredText (g, "KESTRELON", ArtFonts::bold (34.0f).withExtraKerningFactor (0.06f), { 256.0f, 322.0f }, juce::Colours::white);

    juce::Path footswitch;
    footswitch.addEllipse (juce::Rectangle<float> (64.0f, 64.0f).withCentre ({ 256.0f, 390.0f }));
    g.strokePath (footswitch, line);
    g.fillEllipse (juce::Rectangle<float> (22.0f, 22.0f).withCentre ({ 256.0f, 390.0f }));
    return image;
}

juce::Image BrandArt::drawBanner (int which)
{
    static const Product products[] = {
        { "HARRIER", "BASS FUZZ", "Thick, fast, velcro fuzz that keeps your low end.", juce::Colour (0xffff7a1a) },
        { "OSPREY", "AMP & CABINET", "Twelve classic bass rigs and their cabinets.", juce::Colour (0xffa37bff) },
        { "MERLIN", "STUDIO COMPRESSOR", "Even, punchy bass lines without pumping.", juce::Colour (0xff2ec4c9) },
    };

    // jlimit clamps which into 1 to 3 before it becomes an index, so 0 picks the first product and
    // 5 the last.
    const auto& product = products[juce::jlimit (1, 3, which) - 1];
    juce::Image image (juce::Image::RGB, 728, 90, true);
    juce::Graphics g (image);
    const auto area = image.getBounds().toFloat();

    g.setGradientFill (juce::ColourGradient (ink::panel, 0.0f, 0.0f, ink::windowBackground, 728.0f, 90.0f, false));
    g.fillRect (area);

    // A wash of the product's colour behind its picture.
    juce::ColourGradient glow (product.colour.withAlpha (0.35f), 70.0f, 45.0f,
                               product.colour.withAlpha (0.0f), 260.0f, 45.0f, true);
    // The gradient is radial, centred at 70, 45 and fading to clear 190 pixels out, so the wash
    // sits behind the pedal at the left.
    g.setGradientFill (glow);
    g.fillRect (area);

    drawBannerPedal (g, { 30.0f, 8.0f, 80.0f, 74.0f }, product, which);

    const auto left = 138.0f;
    g.setColour (ink::secondaryText);
    g.setFont (ArtFonts::lettering (13.0f, 0.35f));
    g.drawText (juce::String ("VEXMORA  ") + product.kind, juce::Rectangle<float> (left, 12.0f, 400.0f, 16.0f), juce::Justification::centredLeft);

    g.setColour (ink::text);
    g.setFont (ArtFonts::lettering (34.0f, 0.12f));
    g.drawText (product.name, juce::Rectangle<float> (left, 28.0f, 400.0f, 36.0f), juce::Justification::centredLeft);

    g.setColour (ink::text.withAlpha (0.75f));
    g.setFont (ArtFonts::regular (15.0f));
    g.drawText (product.line, juce::Rectangle<float> (left, 64.0f, 420.0f, 18.0f), juce::Justification::centredLeft);

    const auto button = juce::Rectangle<float> (588.0f, 27.0f, 116.0f, 36.0f);
    g.setColour (product.colour);
    g.fillRoundedRectangle (button, 18.0f);
    g.setColour (ink::windowBackground);
    g.setFont (ArtFonts::bold (15.0f));
    g.drawText (juce::String::fromUTF8 ("LEARN MORE"), button, juce::Justification::centred);

    g.setColour (product.colour.withAlpha (0.8f));
    // A 3-pixel strip of the product colour along the top edge, painted last so it lies over
    // everything else.
    g.fillRect (area.withHeight (3.0f));
    return image;
}

void BrandArt::drawBannerPedal (juce::Graphics& g, juce::Rectangle<float> area, const Product& product, int which)
{
    // A small pedal, tilted, in the product's colour.
    const auto body = juce::Rectangle<float> (52.0f, 70.0f).withCentre (area.getCentre());
    // Every part is built upright and then turned by this rotation about the body's centre, so the
    // pieces stay together; which 1, 2 and 3 give -0.06, 0.06 and 0.18 radians.
    const auto tilt = juce::AffineTransform::rotation (-0.18f + 0.12f * (float) which, body.getCentreX(), body.getCentreY());

    juce::Path shape;
    shape.addRoundedRectangle (body, 8.0f);
    shape.applyTransform (tilt);
    // The shadow goes down before the fill, so the body covers all of it except the offset edge.
    paint::dropShadow (g, shape, juce::Colours::black.withAlpha (0.8f), 8, { 2, 4 });
    g.setGradientFill (juce::ColourGradient (product.colour.brighter (0.3f), body.getX(), body.getY(),
                                             product.colour.darker (0.6f), body.getRight(), body.getBottom(), false));
    g.fillPath (shape);

    // which + 1 knobs are spread evenly across the body: for which 2, they sit at a quarter, a
    // half and three quarters of its 52-unit width.
    for (int i = 0; i < which + 1; ++i)
    {
        const auto x = body.getX() + body.getWidth() * ((float) i + 1.0f) / ((float) which + 2.0f);
        juce::Path knob;
        knob.addEllipse (juce::Rectangle<float> (12.0f, 12.0f).withCentre ({ x, body.getY() + 16.0f }));
        knob.applyTransform (tilt);
        g.setColour (juce::Colour (0xff15181c));
        g.fillPath (knob);
    }

    juce::Path footswitch;
    footswitch.addEllipse (juce::Rectangle<float> (16.0f, 16.0f).withCentre ({ body.getCentreX(), body.getBottom() - 16.0f }));
    footswitch.applyTransform (tilt);
    g.setColour (juce::Colour (0xffc8cdd3));
    g.fillPath (footswitch);
}

} // namespace artgen
