#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace cmn
{
/** A drawable button showing one of the embedded black SVG icons, recoloured per
    state: pure opaque black becomes the given colour in the normal, over (mouse
    over), down (pressed), disabled and toggled-on images; any other colour in the
    icon stays as drawn.

    The button has an empty name and the image-fitted style. A resource that is
    missing, unreadable or not an SVG document gives a working button without an
    image. Never returns null; the caller owns the button.
*/
std::unique_ptr<juce::DrawableButton> createSvgButton (int resourceId,
                                                       juce::Colour normal,
                                                       juce::Colour over,
                                                       juce::Colour down,
                                                       juce::Colour disabled,
                                                       juce::Colour on);

/** createSvgButton with the palette's icon colours, not opaque, so the
    look-and-feel gives it a background only under the mouse, while pressed
    or while toggled on.
*/
std::unique_ptr<juce::DrawableButton> createIconButton (int resourceId);

} // namespace cmn
