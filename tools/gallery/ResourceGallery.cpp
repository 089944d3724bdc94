/*
 * Builds the resource half of the gallery from the embedded resources numbered 1 to 33, read
 * through BinResManager. A resource whose stored size differs from its unpacked size is drawn as
 * an SVG icon, twice, in colours taken from the plugin look-and-feel; the rest are decoded as
 * images and shrunk to fit, with the knob strip cut down to a sample of its frames. The order of
 * addPiece and endRow calls sets the layout: icons first, then the small images, the knob strip on
 * its own row, the banners, and resource 32 last.
 */
#include "ResourceGallery.h"

#include "ui/BinResManager.h"
#include "ui/PluginLookAndFeel.h"

namespace kestrelon::gallery
{
namespace
{
    constexpr int firstId = 1;
    constexpr int lastId = 33;
    constexpr int knobStripId = 31;
    constexpr int infoIconId = 28;

    // Indexed directly by ID, so entry 0 is padding and the table needs lastId + 1 entries;
    // caption does no bounds check on the ID.
    const char* const contentNames[] = {
        "",
        "banner", "banner", "banner", "amplifier", "guitar", "flame", "bypass switch",
        "muted input", "open folder", "delete", "save", "close", "bold cross",
        "meter bar, unlit", "meter bar, lit", "fader cap", "next", "letter A", "letter B",
        "document", "menu", "previous", "open folder", "redo", "device panel", "save as",
        "undo", "info", "product icon", "product icon, half", "knob strip", "pedal face", "valves"
    };

    // Only the size comparison decides: a resource counts as an icon when getDataSize and
    // getUnpackedSize disagree.
    bool isIcon (int id)
    {
        return cmn::BinResManager::getDataSize (id) != cmn::BinResManager::getUnpackedSize (id);
    }

    juce::String caption (int id, const juce::String& detail)
    {
        return "#" + juce::String (id) + " " + contentNames[id] + " (" + detail + ")";
    }

    juce::Image scaledToFit (const juce::Image& image, int maxWidth, int maxHeight)
    {
        // Images only ever shrink, keeping their aspect ratio: a 1456 x 724 image with limits 728
        // x 362 gives scale min(1, 0.5, 0.5) = 0.5 and becomes 728 x 362.
        const auto scale = juce::jmin (1.0, (double) maxWidth / image.getWidth(), (double) maxHeight / image.getHeight());

        if (scale >= 1.0)
            return image;

        return image.rescaled (juce::roundToInt (image.getWidth() * scale), juce::roundToInt (image.getHeight() * scale),
                               juce::Graphics::highResamplingQuality);
    }

    /** An icon as a 64-pixel picture on a panel tile: in the button's rest colour,
        and beside it in the colour it takes under the mouse. The coloured info
        icon is shown as it is. */
    juce::Image iconPicture (int id)
    {
        const auto* lf = cmn::PluginLookAndFeel::getInstance();
        juce::Image picture (juce::Image::ARGB, 152, 72, true);
        juce::Graphics g (picture);
        g.setColour (lf->panelColour);
        g.fillRoundedRectangle (picture.getBounds().toFloat(), 6.0f);

        juce::MemoryBlock bytes;
        std::unique_ptr<juce::XmlElement> svg;

        if (cmn::BinResManager::getResource (id, bytes))
            svg = cmn::BinResManager::parseSvg (bytes);

        // icon is null when the resource is missing, its SVG does not parse or no drawable comes
        // of it; the tile then says unreadable in red.
        const auto icon = svg != nullptr ? cmn::BinResManager::createSvgDrawable (svg.get(), 1.0f) : nullptr;

        if (icon == nullptr)
        {
            g.setColour (juce::Colours::red);
            g.drawText ("unreadable", picture.getBounds(), juce::Justification::centred);
            return picture;
        }

        const juce::Colour colours[] = { lf->secondaryTextColour, lf->textColour };

        for (int i = 0; i < 2; ++i)
        {
            // A fresh copy for each pass, because replaceColour changes the drawable and a second
            // pass on the same one would find no black left to recolour.
            auto copy = icon->createCopy();

            if (id != infoIconId)
                copy->replaceColour (juce::Colours::black, colours[i]);

            copy->drawWithin (g, juce::Rectangle<float> (8.0f + 76.0f * (float) i, 8.0f, 56.0f, 56.0f),
                              juce::RectanglePlacement::centred, 1.0f);
        }

        return picture;
    }

    /** Every eighth frame of the knob strip, side by side, and the last one. */
    juce::Image knobFrames (const juce::Image& strip)
    {
        // Assumes square frames stacked top to bottom, the frame size being the strip's width: a
        // strip 20 frames tall shows frames 0, 8, 16 and then 19, each followed by a 4-pixel gap.
        const auto frameSize = strip.getWidth();
        const auto frames = strip.getHeight() / frameSize;
        std::vector<int> shown;

        for (int f = 0; f < frames; f += 8)
            shown.push_back (f);

        if (shown.back() != frames - 1)
            shown.push_back (frames - 1);

        juce::Image row (juce::Image::ARGB, (int) shown.size() * (frameSize + 4), frameSize, true);
        juce::Graphics g (row);

        for (size_t i = 0; i < shown.size(); ++i)
            g.drawImage (strip, (int) i * (frameSize + 4), 0, frameSize, frameSize, 0, shown[i] * frameSize, frameSize, frameSize);

        return row;
    }
} // namespace

void addResourcePieces (GallerySheet& sheet)
{
    sheet.addSection ("Embedded icons (rest colour, mouse-over colour)");

    for (int id = firstId; id <= lastId; ++id)
        if (isIcon (id))
            sheet.addPiece (caption (id, "SVG"), iconPicture (id));

    sheet.addSection ("Embedded images");

    // Small ones first, so the wide ones get rows of their own.
    const auto addImage = [&sheet] (int id, int maxWidth, int maxHeight)
    {
        const auto image = cmn::BinResManager::getImage (id);

        if (! image.isValid())
        {
            sheet.addPiece (caption (id, "not decodable"), juce::Image (juce::Image::ARGB, 64, 64, true));
            return;
        }

        const auto size = juce::String (image.getWidth()) + " x " + juce::String (image.getHeight());

        if (id == knobStripId)
            sheet.addPiece (caption (id, size + ", frames 0, 8, ... 126"), knobFrames (image));
        else
            sheet.addPiece (caption (id, size), scaledToFit (image, maxWidth, maxHeight));
    };

    for (int id : { 7, 14, 15, 16, 29, 30, 4, 5, 6 })
        addImage (id, 256, 256);

    sheet.endRow();
    addImage (knobStripId, 2000, 64);
    sheet.endRow();

    for (int id : { 1, 2, 3, 33 })
        addImage (id, 728, 362);

    sheet.endRow();
    addImage (32, 1700, 514);
}

} // namespace kestrelon::gallery
