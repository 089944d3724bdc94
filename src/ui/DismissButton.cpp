/*
 * Paints a square cross button that drops its hover state when clicked and draws the cross scaled
 * into the middle of its height.
 */
#include "ui/DismissButton.h"

#include "ui/PluginLookAndFeel.h"

namespace cmn
{
DismissButton::DismissButton()
    : juce::Button ("dismiss_btn")
{
    constexpr float lineThickness = 0.15f;
    // The cross is built once in a unit square, and paintButton scales it to the current size,
    // line thickness included.
    crossShape.addLineSegment ({ 0.0f, 0.0f, 1.0f, 1.0f }, lineThickness);
    crossShape.addLineSegment ({ 1.0f, 0.0f, 0.0f, 1.0f }, lineThickness);
}

void DismissButton::clicked()
{
    // What it sits on usually goes away now; leave no hover state behind if it stays.
    setState (juce::Button::buttonNormal);
    repaint();
}

void DismissButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto* lf = PluginLookAndFeel::getInstance();

    g.fillAll (shouldDrawButtonAsHighlighted ? lf->titleButtonHoverColour : lf->titleBarColour);

    const auto crossColour = shouldDrawButtonAsHighlighted ? lf->textColour : lf->secondaryTextColour;
    g.setColour ((! isEnabled() || shouldDrawButtonAsDown) ? crossColour.withAlpha (0.6f) : crossColour);

    const auto h = getHeight();
    // An h by h square centred in the bounds, shrunk by 0.3 h on each side, so a button 20 pixels
    // high gets an 8 by 8 cross.
    const auto square = juce::Justification (juce::Justification::centred)
                            .appliedToRectangle (juce::Rectangle<int> (h, h), getLocalBounds())
                            .toFloat()
                            .reduced ((float) h * 0.3f);

    if (! square.isEmpty())
        g.fillPath (crossShape, crossShape.getTransformToScaleToFit (square, true));
}

} // namespace cmn
