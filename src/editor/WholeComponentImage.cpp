/*
 * Keeps the owner's whole drawing, children included, in an image at the physical pixel scale, and
 * redraws that image only after an invalidation or a size change.
 */
#include "editor/WholeComponentImage.h"

namespace cmn
{
void WholeComponentImage::paint (juce::Graphics& g)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto bounds = owner.getLocalBounds();
    const auto imageBounds = bounds * scale;

    if (imageBounds.isEmpty())
        return;

    if (image.getBounds() != imageBounds)
    {
        // A changed size needs a new cleared image, and its content must then be drawn again.
        image = juce::Image (juce::Image::ARGB, imageBounds.getWidth(), imageBounds.getHeight(), true);
        upToDate = false;
    }

    if (! upToDate)
    {
        image.clear (image.getBounds());
        juce::Graphics imageGraphics (image);
        imageGraphics.addTransform (juce::AffineTransform::scale (scale));
        owner.paintEntireComponent (imageGraphics, true);
        upToDate = true;
    }

    g.setColour (juce::Colours::black.withAlpha (owner.getAlpha()));
    // Scaling by the logical size over the physical size maps each image pixel onto one screen
    // pixel.
    g.drawImageTransformed (image, juce::AffineTransform::scale ((float) bounds.getWidth() / (float) imageBounds.getWidth(),
                                                                 (float) bounds.getHeight() / (float) imageBounds.getHeight()));
}
} // namespace cmn
