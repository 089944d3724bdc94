/*
 * Paints the pedal face at PanelLayout's face size so that the program's knobs and value boxes,
 * placed over it, land on printed wells and windows. draw fixes the order: plate, wells, tone
 * group, logo, then labels and value windows, with paint::soften over the finished image; each
 * step paints over the ones before. Every position comes from a single PanelLayout::knobs call,
 * and sizes follow each knob's frame through knobRadius, which matches the film strip's 25.5 px
 * knob. The tone group and logo read the knobs at indices 2 to 5 as the tone group.
 */
#include "PedalFaceArt.h"

#include "ArtStyle.h"
#include "KnobStripArt.h"

namespace artgen
{

namespace
{
    // The yellow frame's inset from the image edge, its corner radius and its line width.
    constexpr float frameInset = 16.0f;
    constexpr float frameCorner = 30.0f;
    constexpr float frameLine = 6.0f;

    juce::Path circlePath (juce::Point<float> centre, float radius)
    {
        juce::Path p;
        p.addEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre));
        return p;
    }
}

juce::Image PedalFaceArt::draw()
{
    // RGB without alpha is enough, since the plate fills the whole image.
    juce::Image face (juce::Image::RGB, PanelLayout::faceWidth, PanelLayout::faceHeight, true);
    juce::Graphics g (face);
    const auto area = face.getBounds().toFloat();
    const auto knobs = PanelLayout::knobs();

    drawPlate (g, area);

    for (auto& knob : knobs)
        drawWell (g, knob);

    drawToneGroup (g, knobs);

    // The logo is centred between the centre of the frame at index 2 and the right edge of the
    // value box at index 5, the two ends of the tone group.
    const auto toneCentre = (knobs[2].frame.getCentreX() + knobs[5].valueBox.getRight()) * 0.5f;
    drawLogo (g, toneCentre);

    for (auto& knob : knobs)
    {
        // Knobs in the tone group are labelled in drawToneGroup; the rest get a larger,
        // wider-spaced label 1.84 knob radii above their centre.
        if (! knob.isToneKnob)
            paint::centredText (g, knob.label, ArtFonts::lettering (42.0f, 0.16f),
                                { knob.frame.getCentreX(), knob.frame.getCentreY() - knobRadius (knob) * 1.84f },
                                ink::printWhite);

        drawValueWindow (g, knob.valueBox);
    }

    // Softening runs once, over the whole finished face.
    paint::soften (face);
    return face;
}

// A frame shown at 96 px wide, for example, gives 96 * 25.5 / 64 = 38.25 px.
float PedalFaceArt::knobRadius (const PanelLayout::Knob& knob)
{
    // The knob of the film strip is 25.5 of the frame's 64 pixels in radius.
    return knob.frame.getWidth() * 25.5f / (float) PanelLayout::knobFrameSize;
}

void PedalFaceArt::drawPlate (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setGradientFill (juce::ColourGradient (ink::plateTop, 0.0f, 0.0f, ink::plateBottom, 0.0f, area.getBottom(), false));
    g.fillRect (area);

    // A broad, soft sheen across the upper plate, like light on powder-coated metal.
    juce::ColourGradient sheen (juce::Colours::white.withAlpha (0.045f), area.getCentreX(), area.getY() - area.getHeight() * 0.3f,
                                juce::Colours::transparentWhite, area.getCentreX(), area.getBottom(), true);
    g.setGradientFill (sheen);
    g.fillRect (area);

    // Bevel of the plate's edge.
    g.setColour (juce::Colours::white.withAlpha (0.10f));
    g.fillRect (area.withHeight (3.0f));
    g.setColour (juce::Colours::black);
    g.fillRect (area.withTop (area.getBottom() - 3.0f));

    const auto frame = area.reduced (frameInset);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    // A dark copy 2 px lower, drawn first, shadows the yellow frame.
    g.drawRoundedRectangle (frame.translated (0.0f, 2.0f), frameCorner, frameLine);
    g.setColour (ink::frameYellow);
    g.drawRoundedRectangle (frame, frameCorner, frameLine);

    // The screws sit at the corners of a rectangle 34 px inside the frame line, 50 px from the
    // image edge; each has its own slot angle.
    const auto inner = frame.reduced (34.0f);
    drawScrew (g, inner.getTopLeft(), 13.0f, 0.5f);
    drawScrew (g, inner.getTopRight(), 13.0f, 1.9f);
    drawScrew (g, inner.getBottomLeft(), 13.0f, 2.6f);
    drawScrew (g, inner.getBottomRight(), 13.0f, 0.9f);
}

void PedalFaceArt::drawScrew (juce::Graphics& g, juce::Point<float> c, float r, float slotAngle)
{
    const auto head = circlePath (c, r);
    paint::dropShadow (g, head, juce::Colours::black.withAlpha (0.9f), 4, { 0, 2 });
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff8a9099), c.x, c.y - r,
                                             juce::Colour (0xff2a2e33), c.x, c.y + r, false));
    g.fillPath (head);

    // Two slots at right angles make a cross head, each a line through the centre reaching 0.62 of
    // the radius on both sides.
    for (float turn : { 0.0f, juce::MathConstants<float>::halfPi })
    {
        const auto a = slotAngle + turn;
        g.setColour (juce::Colour (0xff15171a));
        g.drawLine ({ c.getPointOnCircumference (r * 0.62f, a), c.getPointOnCircumference (r * 0.62f, a + juce::MathConstants<float>::pi) }, 3.5f);
    }
}

void PedalFaceArt::drawLogo (juce::Graphics& g, float centreX)
{
    paint::centredText (g, "VEXMORA", ArtFonts::lettering (24.0f, 0.6f), { centreX, 54.0f }, ink::secondaryText.brighter (0.3f));

    const auto name = ArtFonts::lettering (80.0f, 0.22f);
    // A black copy drawn 1 px right and 3 px down, before the white name, gives the name a drop
    // shadow.
    paint::centredText (g, "KESTRELON", name, { centreX + 1.0f, 110.0f + 3.0f }, juce::Colours::black.withAlpha (0.7f));
    paint::centredText (g, "KESTRELON", name, { centreX, 110.0f }, ink::printWhite);

    const auto subtitle = ArtFonts::lettering (25.0f, 0.45f);
    const auto subtitleY = 166.0f;
    paint::centredText (g, "BASS OVERDRIVE", subtitle, { centreX, subtitleY }, ink::frameYellow);

    const auto halfText = subtitle.getStringWidthFloat ("BASS OVERDRIVE") * 0.5f;
    g.setColour (ink::frameYellow);
    // Each bar is 120 px long and stops 30 px short of the subtitle on its side.
    g.fillRect (juce::Rectangle<float> (centreX - halfText - 150.0f, subtitleY - 1.5f, 120.0f, 3.0f));
    g.fillRect (juce::Rectangle<float> (centreX + halfText + 30.0f, subtitleY - 1.5f, 120.0f, 3.0f));
}

void PedalFaceArt::drawToneGroup (juce::Graphics& g, const juce::Array<PanelLayout::Knob>& knobs)
{
    juce::Rectangle<float> group;

    // The group is the union, for each tone knob, of a square 2.6 radii wide around the knob and
    // its value box; the first knob's area starts the group. Tone labels are bolder and sit 1.96
    // radii above their knob.
    for (int i = 2; i <= 5; ++i)
    {
        const auto& knob = knobs.getReference (i);
        const auto r = knobRadius (knob);
        const auto knobArea = juce::Rectangle<float> (r * 2.6f, r * 2.6f).withCentre (knob.frame.getCentre());
        const auto both = knobArea.getUnion (knob.valueBox);
        group = group.isEmpty() ? both : group.getUnion (both);
        paint::centredText (g, knob.label, ArtFonts::bold (33.0f).withExtraKerningFactor (0.05f),
                            { knob.frame.getCentreX(), knob.frame.getCentreY() - r * 1.96f }, ink::printWhite);
    }

    // Room is added for the labels and heading: 86 px above, 34 px on each side and 14 px below.
    group = group.withTop (group.getY() - 86.0f).expanded (34.0f, 0.0f).withBottom (group.getBottom() + 14.0f);

    const auto heading = ArtFonts::lettering (32.0f, 0.4f);
    // The gap in the outline is the heading's width plus 24 px on each side.
    const auto headingWidth = heading.getStringWidthFloat ("TONE") + 48.0f;
    const auto centreX = group.getCentreX();

    // The group's outline, broken at the top for its heading.
    juce::Path outline;
    // The path starts at the gap's left end, runs round the left, bottom and right sides with 24
    // px curved corners, and ends at the gap's right end; it is never closed, so the gap stays
    // open.
    outline.startNewSubPath (centreX - headingWidth * 0.5f, group.getY());
    outline.lineTo (group.getX() + 24.0f, group.getY());
    outline.quadraticTo (group.getX(), group.getY(), group.getX(), group.getY() + 24.0f);
    outline.lineTo (group.getX(), group.getBottom() - 24.0f);
    outline.quadraticTo (group.getX(), group.getBottom(), group.getX() + 24.0f, group.getBottom());
    outline.lineTo (group.getRight() - 24.0f, group.getBottom());
    outline.quadraticTo (group.getRight(), group.getBottom(), group.getRight(), group.getBottom() - 24.0f);
    outline.lineTo (group.getRight(), group.getY() + 24.0f);
    outline.quadraticTo (group.getRight(), group.getY(), group.getRight() - 24.0f, group.getY());
    outline.lineTo (centreX + headingWidth * 0.5f, group.getY());

    g.setColour (ink::frameYellow.withAlpha (0.85f));
    g.strokePath (outline, juce::PathStrokeType (4.0f));
    // The heading is centred on the top line, inside the gap.
    paint::centredText (g, "TONE", heading, { centreX, group.getY() }, ink::frameYellow);
}

void PedalFaceArt::drawWell (juce::Graphics& g, const PanelLayout::Knob& knob)
{
    // The centre rises by the frame width over 64, the 1 px the film strip draws its knob above
    // the frame's middle, scaled to the face.
    const auto c = knob.frame.getCentre().translated (0.0f, -knob.frame.getWidth() / (float) PanelLayout::knobFrameSize);
    const auto r = knobRadius (knob);

    // Scale: a tick every tenth of the travel, longer at both ends and the middle.
    for (int i = 0; i <= 10; ++i)
    {
        // Eleven ticks span the same start and end angles as the pointer; ticks 0, 5 and 10 are
        // major, the ends and the middle.
        const auto a = PanelLayout::startAngle + (PanelLayout::endAngle - PanelLayout::startAngle) * (float) i / 10.0f;
        const bool major = (i % 5) == 0;
        g.setColour (major ? ink::printWhite : ink::printWhite.withAlpha (0.7f));
        g.drawLine ({ c.getPointOnCircumference (r * 1.22f, a), c.getPointOnCircumference (r * (major ? 1.38f : 1.32f), a) },
                    major ? 5.0f : 3.5f);
    }

    // The recess the knob sits in: shadowed at the top, its lower lip catching light.
    const auto well = circlePath (c, r * 1.10f);
    g.setColour (juce::Colour (0xff050607));
    g.fillPath (well);
    // Stroking the well's edge with a gradient from black at the top to faint white at the bottom
    // draws the shadowed top and the lit lower lip.
    g.setGradientFill (juce::ColourGradient (juce::Colours::black, c.x, c.y - r * 1.1f,
                                             juce::Colours::white.withAlpha (0.22f), c.x, c.y + r * 1.1f, false));
    g.strokePath (well, juce::PathStrokeType (3.0f));
}

void PedalFaceArt::drawValueWindow (juce::Graphics& g, juce::Rectangle<float> box)
{
    const auto window = box.reduced (1.0f);
    const auto corner = 9.0f;

    g.setColour (juce::Colours::white.withAlpha (0.14f));
    // A faint light outline 2.5 px outside the window and 1.5 px lower reads as the plate's lit
    // lip.
    g.drawRoundedRectangle (window.expanded (2.5f).translated (0.0f, 1.5f), corner + 2.0f, 2.0f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff4efdd), 0.0f, window.getY(),
                                             juce::Colour (0xffd9d1b8), 0.0f, window.getBottom(), false));
    g.fillRoundedRectangle (window, corner);

    // Inner shadow along the top edge: the window sits behind the plate.
    juce::Graphics::ScopedSaveState state (g);
    juce::Path shape;
    shape.addRoundedRectangle (window, corner);
    g.reduceClipRegion (shape);
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    // Shifted 3 px down and clipped to the window, this thick stroke shows mostly inside the top
    // edge, making the shadow heaviest there.
    g.drawRoundedRectangle (window.translated (0.0f, 3.0f).expanded (2.0f), corner, 4.0f);
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.drawRoundedRectangle (window, corner, 2.5f);
}

} // namespace artgen
