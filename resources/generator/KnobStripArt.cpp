/*
 * Renders the knob film strip: knobFrameCount square frames stacked top to bottom, each holding
 * one drawKnob call at the pointer angle PanelLayout::pointerAngle gives for that frame. Frame
 * size, frame count and angle range all come from PanelLayout, which PedalFaceArt also reads, so
 * the strip and the printed scale agree. drawKnob paints shadow, ribbed skirt, cap, sheen, rim and
 * pointer in that order, each over the one before.
 */
#include "KnobStripArt.h"

#include "ArtStyle.h"
#include "PanelLayout.h"

namespace artgen
{

juce::Image KnobStripArt::draw()
{
    constexpr int size = PanelLayout::knobFrameSize;
    // With 64 px frames and 127 of them, the strip is 64 x 8128.
    juce::Image strip (juce::Image::ARGB, size, size * PanelLayout::knobFrameCount, true);
    juce::Graphics g (strip);

    for (int frame = 0; frame < PanelLayout::knobFrameCount; ++frame)
    {
        juce::Graphics::ScopedSaveState state (g);
        // Clipping to the frame keeps the knob's shadow from spilling into the next frame.
        g.reduceClipRegion (0, frame * size, size, size);
        // The centre sits 1 px above the frame's middle, leaving more room below for the shadow;
        // PedalFaceArt raises its wells by the same scaled pixel, and its knobRadius relies on
        // this 25.5 radius.
        drawKnob (g, { size * 0.5f, (float) frame * size + size * 0.5f - 1.0f }, 25.5f,
                  PanelLayout::pointerAngle (frame));
    }

    return strip;
}

void KnobStripArt::drawKnob (juce::Graphics& g, juce::Point<float> c, float r, float angle)
{
    auto circle = [c] (float radius)
    {
        juce::Path p;
        p.addEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (c));
        return p;
    };

    // Returns the point at a distance from the centre along the pointer's direction, turned
    // further by turn, so every rib and the pointer rotate with the knob's angle.
    auto along = [c, angle] (float distance, float turn = 0.0f)
    {
        return c.getPointOnCircumference (distance, angle + turn);
    };

    // Shadow on the plate below the knob.
    paint::dropShadow (g, circle (r), juce::Colours::black.withAlpha (0.85f), 5, { 0, 2 });

    // Skirt: a ribbed black collar that turns with the knob.
    const auto skirt = circle (r);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff34383e), c.x, c.y - r,
                                             juce::Colour (0xff0b0c0e), c.x, c.y + r, false));
    g.fillPath (skirt);

    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (skirt);
        constexpr int ribs = 40;

        for (int i = 0; i < ribs; ++i)
        {
            const auto turn = juce::MathConstants<float>::twoPi * (float) i / (float) ribs;
            const auto light = 0.5f + 0.5f * -std::cos (angle + turn); // ribs facing up catch light
            g.setColour (juce::Colours::white.withAlpha (0.05f + 0.10f * light));
            // Each rib runs from 0.8 of the radius to 1 px past the edge; the clip to the skirt
            // trims the outer end.
            g.drawLine (juce::Line<float> (along (r * 0.80f, turn), along (r + 1.0f, turn)), 0.9f);
        }
    }

    g.setColour (juce::Colour (0xff050607));
    g.strokePath (skirt, juce::PathStrokeType (1.0f));

    // Cap: brushed dark metal, lit from above, with a soft rim.
    const auto capRadius = r * 0.74f;
    const auto cap = circle (capRadius);
    paint::dropShadow (g, cap, juce::Colours::black.withAlpha (0.7f), 3, { 0, 1 });
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff575d66), c.x, c.y - capRadius,
                                             juce::Colour (0xff1a1d21), c.x, c.y + capRadius, false));
    g.fillPath (cap);

    // A radial gradient centred a little above the middle, reaching 0.75 of the cap radius and
    // fading to clear.
    juce::ColourGradient sheen (juce::Colours::white.withAlpha (0.22f), c.x, c.y - capRadius * 0.55f,
                                juce::Colours::transparentWhite, c.x, c.y + capRadius * 0.2f, true);
    g.setGradientFill (sheen);
    g.fillPath (circle (capRadius * 0.9f));

    g.setColour (juce::Colours::white.withAlpha (0.16f));
    g.drawEllipse (juce::Rectangle<float> (capRadius * 2.0f, capRadius * 2.0f).withCentre (c).reduced (0.5f), 1.0f);

    // Pointer: a yellow line from the cap's middle out over the skirt.
    juce::Path pointer;
    // The pointer starts about a third of the way out from the cap's middle and stops 1.5 px
    // inside the skirt's edge.
    pointer.startNewSubPath (along (capRadius * 0.30f));
    pointer.lineTo (along (r - 1.5f));
    const juce::PathStrokeType pointerStroke (3.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    // A wider, dark stroke under the yellow one gives the pointer an outline.
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.strokePath (pointer, juce::PathStrokeType (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (ink::frameYellow);
    g.strokePath (pointer, pointerStroke);
}

} // namespace artgen
