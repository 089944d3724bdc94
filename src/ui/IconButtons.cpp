/*
 * Builds buttons from embedded SVG icons. loadSvgIcon fetches a resource's bytes and parses them
 * as SVG, recoloured makes a separate copy with black swapped for one state's colour, and
 * createSvgButton gives five such copies to a DrawableButton. createIconButton takes those colours
 * from the shared look-and-feel and marks the button not opaque, so
 * PluginLookAndFeel::drawDrawableButton fills a background only while it is hovered, pressed or
 * toggled on.
 */
#include "ui/IconButtons.h"

#include "ui/BinResManager.h"
#include "ui/PluginLookAndFeel.h"

namespace cmn
{
namespace
{
    // Returns null on either failure, a resource that is not found or bytes that do not parse as
    // SVG; createSvgButton then leaves the button without images.
    std::unique_ptr<juce::Drawable> loadSvgIcon (int resourceId)
    {
        juce::MemoryBlock bytes;

        if (! BinResManager::getResource (resourceId, bytes))
            return {};

        if (auto svg = BinResManager::parseSvg (bytes))
            return juce::Drawable::createFromSVG (*svg);

        return {};
    }

    std::unique_ptr<juce::Drawable> recoloured (const juce::Drawable& icon, juce::Colour colour)
    {
        // Each state gets its own copy, so recolouring one never changes the loaded icon or
        // another state's image.
        auto copy = icon.createCopy();
        copy->replaceColour (juce::Colours::black, colour);
        return copy;
    }
} // namespace

std::unique_ptr<juce::DrawableButton> createSvgButton (int resourceId,
                                                       juce::Colour normal,
                                                       juce::Colour over,
                                                       juce::Colour down,
                                                       juce::Colour disabled,
                                                       juce::Colour on)
{
    auto button = std::make_unique<juce::DrawableButton> (juce::String(), juce::DrawableButton::ImageFitted);

    if (auto icon = loadSvgIcon (resourceId))
    {
        // The other "on" images stay empty: the framework then shows the normal-on one.
        const auto normalImage = recoloured (*icon, normal);
        const auto overImage = recoloured (*icon, over);
        const auto downImage = recoloured (*icon, down);
        const auto disabledImage = recoloured (*icon, disabled);
        const auto onImage = recoloured (*icon, on);

        // DrawableButton keeps its own copies of the drawables, so the five recoloured images may
        // be freed when this block ends.
        button->setImages (normalImage.get(), overImage.get(), downImage.get(), disabledImage.get(), onImage.get());
    }

    return button;
}

std::unique_ptr<juce::DrawableButton> createIconButton (int resourceId)
{
    const auto* lf = PluginLookAndFeel::getInstance();

    auto button = createSvgButton (resourceId,
                                   lf->secondaryTextColour,
                                   lf->textColour,
                                   lf->secondaryTextColour,
                                   lf->secondaryTextColour.withAlpha ((juce::uint8) 0x80),
                                   lf->highlightColour);
    button->setOpaque (false);
    return button;
}

} // namespace cmn
