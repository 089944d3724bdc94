/*
 * Draws the status-bar control images as separate bitmaps: a two-state switch sheet, a segmented
 * meter bar in lit or unlit form, and a fader cap. Each public method creates its own image and
 * Graphics context, paints into it and returns it, so no state carries over between calls.
 * drawSwitch paints each half of its sheet through drawSwitchState, which paints one state into
 * the rectangle it is given. Palette colours come from ink and shadows from paint::dropShadow.
 */
#include "ControlArt.h"

#include "ArtStyle.h"

namespace artgen
{

juce::Image ControlArt::drawSwitch()
{
    // The image is cleared to transparent, so everything outside the track and knob stays
    // see-through; its 128 rows hold two 64-row states.
    juce::Image image (juce::Image::ARGB, 134, 128, true);
    juce::Graphics g (image);
    drawSwitchState (g, { 0.0f, 0.0f, 134.0f, 64.0f }, false);
    drawSwitchState (g, { 0.0f, 64.0f, 134.0f, 64.0f }, true);
    return image;
}

void ControlArt::drawSwitchState (juce::Graphics& g, juce::Rectangle<float> area, bool on)
{
    // For a 134 x 64 half, the track is 120 x 46 starting 7 px in and 9 px down, and a radius of
    // 23 makes both of its ends full semicircles.
    const auto track = area.reduced (7.0f, 9.0f);
    const auto radius = track.getHeight() * 0.5f;

    juce::Path trackShape;
    trackShape.addRoundedRectangle (track, radius);

    const auto trackTop = on ? ink::alarmRed.darker (0.45f) : juce::Colour (0xff121a23);
    const auto trackBottom = on ? ink::alarmRed.brighter (0.15f) : juce::Colour (0xff223040);
    g.setGradientFill (juce::ColourGradient (trackTop, 0.0f, track.getY(), trackBottom, 0.0f, track.getBottom(), false));
    g.fillPath (trackShape);

    {
        // The track is sunk: shade its upper inner edge.
        juce::Graphics::ScopedSaveState state (g);
        // Clipping to the track and shifting a 5 px stroke down by 2.5 px keeps only the band just
        // inside the top edge, so the lower edge gets almost no shade.
        g.reduceClipRegion (trackShape);
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.strokePath (trackShape, juce::PathStrokeType (5.0f), juce::AffineTransform::translation (0.0f, 2.5f));
    }

    g.setColour (on ? juce::Colour (0xff7a0f1a) : juce::Colour (0xff2c3847));
    g.strokePath (trackShape, juce::PathStrokeType (2.0f));

    // The knob is 4 px smaller than the track's end radius and shares that end's centre: with
    // radius 23 the knob radius is 19, centred at x 30 when off and x 104 when on.
    const auto knobRadius = radius - 4.0f;
    const auto knobCentre = juce::Point<float> (on ? track.getRight() - radius : track.getX() + radius, track.getCentreY());
    juce::Path knob;
    knob.addEllipse (juce::Rectangle<float> (knobRadius * 2.0f, knobRadius * 2.0f).withCentre (knobCentre));

    // The shadow is painted before the fill, so the knob covers it and only the offset rim shows.
    paint::dropShadow (g, knob, juce::Colours::black.withAlpha (0.7f), 5, { 0, 2 });
    const auto knobTop = on ? juce::Colour (0xffffffff) : juce::Colour (0xffb7bfc8);
    const auto knobBottom = on ? juce::Colour (0xffd5d9de) : juce::Colour (0xff6f7a86);
    g.setGradientFill (juce::ColourGradient (knobTop, 0.0f, knobCentre.y - knobRadius,
                                             knobBottom, 0.0f, knobCentre.y + knobRadius, false));
    g.fillPath (knob);
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.strokePath (knob, juce::PathStrokeType (1.2f));
}

juce::Image ControlArt::drawMeterBar (bool lit)
{
    // 189 / 27 gives a pitch of exactly 7, so the segments fill the whole width; each segment is 5
    // x 12 with a 1 px gap on every side.
    constexpr int width = 189, height = 14, segments = 27, pitch = width / segments;
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff10161d));

    for (int i = 0; i < segments; ++i)
    {
        // The meter scale puts -6 dB at 0.549 and 0 dB at 0.741 of the bar's length.
        const auto position = ((float) i + 0.5f) / (float) segments;
        // Tested at each segment's centre: segments 0 to 14 come out green, 15 to 19 yellow and 20
        // to 26 red.
        auto colour = position < 0.549f ? ink::meterGreen : position < 0.741f ? ink::meterYellow : ink::meterRed;

        if (! lit)
            colour = juce::Colour (0xff2a3340).interpolatedWith (colour, 0.08f);

        const auto segment = juce::Rectangle<float> ((float) (i * pitch) + 1.0f, 1.0f, (float) pitch - 2.0f, (float) height - 2.0f);
        g.setGradientFill (juce::ColourGradient (colour.brighter (lit ? 0.35f : 0.1f), 0.0f, segment.getY(),
                                                 colour.darker (0.25f), 0.0f, segment.getBottom(), false));
        g.fillRect (segment);
    }

    return image;
}

juce::Image ControlArt::drawFaderCap()
{
    // The cap sits 7 px in from the sides and 4 px down, leaving room for its 6 px shadow, which
    // falls 3 px lower.
    juce::Image image (juce::Image::ARGB, 63, 74, true);
    juce::Graphics g (image);
    const auto cap = juce::Rectangle<float> (7.0f, 4.0f, 49.0f, 64.0f);

    juce::Path shape;
    shape.addRoundedRectangle (cap, 9.0f);
    paint::dropShadow (g, shape, juce::Colours::black.withAlpha (0.8f), 6, { 0, 3 });

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4a5665), 0.0f, cap.getY(),
                                             juce::Colour (0xff161d25), 0.0f, cap.getBottom(), false));
    g.fillPath (shape);

    // Grip ridges above and below the centre.
    for (int i = 0; i < 3; ++i)
    {
        // Each pass draws one ridge measured from the top (y 16, 23, 30) and one from the bottom
        // (y 54, 47, 40), giving three on each side with the middle left smooth.
        for (float y : { cap.getY() + 12.0f + (float) i * 7.0f, cap.getBottom() - 14.0f - (float) i * 7.0f })
        {
            // A dark groove with a faint highlight just below it makes each ridge look cut in.
            g.setColour (juce::Colours::black.withAlpha (0.55f));
            g.fillRect (juce::Rectangle<float> (cap.getX() + 7.0f, y, cap.getWidth() - 14.0f, 2.0f));
            g.setColour (juce::Colours::white.withAlpha (0.14f));
            g.fillRect (juce::Rectangle<float> (cap.getX() + 7.0f, y + 2.0f, cap.getWidth() - 14.0f, 1.5f));
        }
    }

    g.setColour (juce::Colours::white.withAlpha (0.25f));
    g.strokePath (shape, juce::PathStrokeType (1.5f));

    g.setColour (ink::text);
    // The centre line is painted last, over the ridges, and runs the cap's height less 3 px at
    // each end.
    g.fillRoundedRectangle (juce::Rectangle<float> (cap.getCentreX() - 2.5f, cap.getY() + 3.0f, 5.0f, cap.getHeight() - 6.0f), 2.5f);
    return image;
}

} // namespace artgen
