/*
 * Paints the decorative pictures with JUCE's Graphics; each public function makes its own image
 * and context and returns the finished image. Shapes go back to front: a drop shadow where there
 * is one, then fills, then outlines and small parts on top. Two helpers in the anonymous namespace
 * are shared: drawGrille lays a clipped criss-cross over the cabinets' cloth and over the whole
 * valve picture, and drawCabinet draws both cabinets of the amplifier stack.
 */
#include "PictureArt.h"

#include "ArtStyle.h"

namespace artgen
{

namespace
{
    // Draws two sets of 45-degree lines, pitch pixels apart along the top edge, clipped to the
    // area rounded to whole pixels. d starts at minus the height so that lines beginning left of
    // the area still cross its lower left part; for a 100 by 40 area at pitch 6, d takes 24 values
    // from -40 to 98, giving 48 lines before clipping. The saved state undoes the clip and colour
    // on return.
    void drawGrille (juce::Graphics& g, juce::Rectangle<float> area, float pitch, juce::Colour colour)
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (area.toNearestInt());
        g.setColour (colour);

        for (float d = -area.getHeight(); d < area.getWidth(); d += pitch)
        {
            g.drawLine (area.getX() + d, area.getY(), area.getX() + d + area.getHeight(), area.getBottom(), 1.2f);
            g.drawLine (area.getX() + d + area.getHeight(), area.getY(), area.getX() + d, area.getBottom(), 1.2f);
        }
    }

    // Filled rounded box, cloth inset 8 pixels with a 6-pixel grille, and the outline drawn last
    // so it sits over the cloth's edge.
    void drawCabinet (juce::Graphics& g, juce::Rectangle<float> box)
    {
        g.setColour (juce::Colour (0xff15181c));
        g.fillRoundedRectangle (box, 6.0f);
        const auto cloth = box.reduced (8.0f);
        g.setColour (juce::Colour (0xff2a2f36));
        g.fillRect (cloth);
        drawGrille (g, cloth, 6.0f, juce::Colour (0xff3b424b));
        g.setColour (juce::Colour (0xff4a525c));
        g.drawRoundedRectangle (box, 6.0f, 2.0f);
    }
}

juce::Image PictureArt::drawAmplifierStack()
{
    juce::Image image (juce::Image::ARGB, 256, 256, true);
    juce::Graphics g (image);

    juce::Path shadow;
    // The shadow spans y 40 to 246, the lower cabinet's bottom, and sits 4 pixels inside the
    // stack's sides (x 44 to 212).
    shadow.addRectangle (48.0f, 40.0f, 160.0f, 206.0f);
    paint::dropShadow (g, shadow, juce::Colours::black.withAlpha (0.6f), 10, { 0, 4 });

    // Head with its panel of knobs.
    const auto head = juce::Rectangle<float> (44.0f, 28.0f, 168.0f, 50.0f);
    g.setColour (juce::Colour (0xff15181c));
    g.fillRoundedRectangle (head, 6.0f);
    g.setColour (ink::frameYellow);
    g.fillRect (head.reduced (10.0f, 14.0f));

    // Six 11-pixel knobs at x 72, 94 ... 182, all inside the panel (x 54 to 202), on the head's
    // centre line.
    for (int i = 0; i < 6; ++i)
    {
        g.setColour (juce::Colour (0xff111316));
        g.fillEllipse (juce::Rectangle<float> (11.0f, 11.0f).withCentre ({ 72.0f + 22.0f * (float) i, head.getCentreY() }));
    }

    g.setColour (juce::Colour (0xff4a525c));
    g.drawRoundedRectangle (head, 6.0f, 2.0f);

    drawCabinet (g, { 44.0f, 82.0f, 168.0f, 80.0f });
    drawCabinet (g, { 44.0f, 166.0f, 168.0f, 80.0f });
    return image;
}

juce::Image PictureArt::drawGuitar()
{
    juce::Image image (juce::Image::ARGB, 256, 256, true);
    juce::Graphics g (image);
    // Shapes below are given upright: this turns them by -0.7 radians about the image centre,
    // enlarges by 1.15 about the same point, then shifts 4 left and 8 down.
    g.addTransform (juce::AffineTransform::rotation (-0.7f, 128.0f, 128.0f).scaled (1.15f, 1.15f, 128.0f, 128.0f).translated (-4.0f, 8.0f));

    // Body: two offset lobes and a waist.
    juce::Path body;
    body.startNewSubPath (128.0f, 150.0f);
    body.cubicTo (160.0f, 140.0f, 178.0f, 160.0f, 170.0f, 190.0f);
    body.cubicTo (162.0f, 226.0f, 96.0f, 234.0f, 86.0f, 198.0f);
    body.cubicTo (80.0f, 176.0f, 96.0f, 168.0f, 92.0f, 150.0f);
    body.cubicTo (88.0f, 126.0f, 116.0f, 126.0f, 128.0f, 150.0f);
    body.closeSubPath();

    paint::dropShadow (g, body, juce::Colours::black.withAlpha (0.6f), 8, { 2, 4 });
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffe23b2b), 100.0f, 140.0f, juce::Colour (0xff5e0f0a), 160.0f, 220.0f, false));
    g.fillPath (body);

    // Neck, headstock and strings.
    g.setColour (juce::Colour (0xff6b4226));
    // Neck from y 22 to 172, where the bar below starts; the headstock (y 4 to 30) overlaps its
    // top.
    g.fillRect (juce::Rectangle<float> (121.0f, 22.0f, 14.0f, 150.0f));
    g.setColour (juce::Colour (0xff15181c));
    g.fillRoundedRectangle (juce::Rectangle<float> (116.0f, 4.0f, 24.0f, 26.0f), 4.0f);
    g.fillRoundedRectangle (juce::Rectangle<float> (110.0f, 172.0f, 36.0f, 12.0f), 3.0f);

    g.setColour (juce::Colour (0xffd8dde3));

    // Four strings 3 pixels apart inside the neck's 14-pixel width, ending at y 200 over the last
    // bar (y 198 to 206).
    for (int i = 0; i < 4; ++i)
        g.drawLine (123.5f + 3.0f * (float) i, 24.0f, 123.5f + 3.0f * (float) i, 200.0f, 0.8f);

    g.setColour (juce::Colour (0xff0e0f11));
    g.fillRect (juce::Rectangle<float> (114.0f, 198.0f, 28.0f, 8.0f));
    return image;
}

juce::Image PictureArt::drawFlame()
{
    juce::Image image (juce::Image::ARGB, 256, 256, true);
    juce::Graphics g (image);

    // One flame tongue as a closed path from the bottom centre (128, 244): scale shrinks the
    // horizontal offsets and puts the tip at y 244 - 228 * scale, lean moves the tip sideways, the
    // other heights stay fixed. Tips: y 16 at scale 1, about 80 at 0.72, about 148 at 0.42.
    auto tongue = [] (float scale, float lean)
    {
        juce::Path p;
        p.startNewSubPath (128.0f, 244.0f);
        p.cubicTo (128.0f - 92.0f * scale, 244.0f, 128.0f - 96.0f * scale, 150.0f, 128.0f - 40.0f * scale, 100.0f);
        p.cubicTo (128.0f - 36.0f * scale, 140.0f, 128.0f - 12.0f * scale, 150.0f, 128.0f - 10.0f * scale, 130.0f);
        p.cubicTo (128.0f - 16.0f * scale, 80.0f, 128.0f + lean, 50.0f, 128.0f + 20.0f * scale + lean, 244.0f - 228.0f * scale);
        p.cubicTo (128.0f + 30.0f * scale, 80.0f, 128.0f + 96.0f * scale, 130.0f, 128.0f + 84.0f * scale, 196.0f);
        p.cubicTo (128.0f + 78.0f * scale, 232.0f, 128.0f + 40.0f * scale, 244.0f, 128.0f, 244.0f);
        p.closeSubPath();
        return p;
    };

    const struct { float scale, lean; juce::Colour top, bottom; } layers[] = {
        { 1.0f,  6.0f,  juce::Colour (0xffd7261e), juce::Colour (0xffff7a1a) },
        { 0.72f, -4.0f, juce::Colour (0xffff7a1a), juce::Colour (0xffffc21a) },
        { 0.42f, 2.0f,  juce::Colour (0xffffd84a), juce::Colour (0xfffff6c8) },
    };

    for (auto& layer : layers)
    {
        const auto shape = tongue (layer.scale, layer.lean);
        const auto bounds = shape.getBounds();
        // Both gradient points have x 0, so the colour changes only with height, across the path's
        // bounds; layers go largest first, so smaller ones cover larger.
        g.setGradientFill (juce::ColourGradient (layer.top, 0.0f, bounds.getY(), layer.bottom, 0.0f, bounds.getBottom(), false));
        g.fillPath (shape);
    }

    return image;
}

juce::Image PictureArt::drawValves()
{
    juce::Image image (juce::Image::RGB, 626, 362, true);
    juce::Graphics g (image);
    const auto area = image.getBounds().toFloat();
    g.setColour (juce::Colour (0xff07090b));
    g.fillRect (area);

    for (int i = 0; i < 4; ++i)
    {
        const auto x = 110.0f + 135.0f * (float) i;
        const auto tube = juce::Rectangle<float> (x - 38.0f, 40.0f, 76.0f, 250.0f);

        // Radial (last argument) from the tube's axis at y 200, fading to transparent at 110
        // pixels, filled over the whole image before the tube so the glow lies behind it.
        juce::ColourGradient glow (juce::Colour (0xffff8a1e).withAlpha (0.55f), x, 200.0f,
                                   juce::Colour (0x00ff8a1e), x + 110.0f, 200.0f, true);
        g.setGradientFill (glow);
        g.fillRect (area);

        g.setColour (juce::Colour (0x40aab4bf));
        g.fillRoundedRectangle (tube, 36.0f);

        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffffe0a0), x, 190.0f, juce::Colour (0xffc2410c), x, 250.0f, true));
        g.fillRoundedRectangle (juce::Rectangle<float> (x - 16.0f, 150.0f, 32.0f, 90.0f), 6.0f);

        g.setColour (juce::Colour (0x80e6ecf2));
        g.drawRoundedRectangle (tube, 36.0f, 2.0f);
        g.setColour (juce::Colour (0xff1a1d21));
        g.fillRoundedRectangle (juce::Rectangle<float> (x - 42.0f, 290.0f, 84.0f, 34.0f), 6.0f);
    }

    // A partly transparent grille over the whole picture, then an 8-pixel frame along the image
    // edge.
    drawGrille (g, area, 12.0f, juce::Colour (0xb0101215));
    g.setColour (juce::Colour (0xff2a2f36));
    g.drawRect (area, 8.0f);
    return image;
}

} // namespace artgen
