/*
 * Collects section headings, captioned pictures and row breaks in order, then lays them out and
 * paints them onto one image. layOut walks the entries once, keeping a pen position and the height
 * of the current row's tallest piece, and returns a rectangle for each heading and piece together
 * with the total height. render sizes the image from that height and draws into it. snapshot
 * paints a component into a picture that can be added as a piece.
 */
#include "GallerySheet.h"

#include "ui/PluginLookAndFeel.h"

namespace kestrelon::gallery
{
namespace
{
    // Sizes in pixels: space around the sheet, space between pieces and rows, room under each
    // picture for its caption, and the height of a heading's band.
    constexpr int margin = 24;
    constexpr int gap = 20;
    constexpr int captionHeight = 20;
    constexpr int sectionHeight = 44;

    juce::Font sectionFont()
    {
        return cmn::PluginLookAndFeel::getInstance()->boldFont.withHeight (22.0f);
    }

    juce::Font captionFont()
    {
        return cmn::PluginLookAndFeel::getInstance()->mainFont.withHeight (13.0f);
    }

    int pieceWidth (const juce::Image& picture, const juce::String& caption)
    {
        // A piece is as wide as its picture or its caption, whichever is wider, so the caption
        // fits its rectangle.
        return juce::jmax (picture.getWidth(), captionFont().getStringWidth (caption));
    }
} // namespace

GallerySheet::GallerySheet (int sheetWidth) : width (sheetWidth) {}

void GallerySheet::addSection (const juce::String& title)
{
    entries.push_back ({ Entry::Kind::section, title, {} });
}

void GallerySheet::addPiece (const juce::String& caption, const juce::Image& picture)
{
    entries.push_back ({ Entry::Kind::piece, caption, picture });
}

void GallerySheet::endRow()
{
    entries.push_back ({ Entry::Kind::rowBreak, {}, {} });
}

std::vector<GallerySheet::Placement> GallerySheet::layOut (int& totalHeight) const
{
    std::vector<Placement> placements;
    int x = margin, y = margin, rowHeight = 0;

    const auto newRow = [&]
    {
        // The row only adds height when something was placed on it (x has moved past the margin),
        // so a break after a heading, or two breaks in a row, add no empty space.
        if (x > margin)
            y += rowHeight + gap;

        x = margin;
        rowHeight = 0;
    };

    for (const auto& entry : entries)
    {
        switch (entry.kind)
        {
            case Entry::Kind::section:
                newRow();
                placements.push_back ({ &entry, { margin, y, width - 2 * margin, sectionHeight } });
                // x stays at the margin after a heading, so the next newRow does not add a row
                // height again.
                y += sectionHeight;
                break;

            case Entry::Kind::rowBreak:
                newRow();
                break;

            case Entry::Kind::piece:
            {
                const auto w = pieceWidth (entry.picture, entry.text);
                const auto h = entry.picture.getHeight() + captionHeight;

                // Wraps only when the row already holds a piece. E.g. width 800: pieces 300 wide
                // go at x 24 and 344 (344 + 300 = 644 fits within 776), and a third at 664 would
                // reach 964, so it starts a new row; a piece wider than the space still gets a row
                // of its own.
                if (x > margin && x + w > width - margin)
                    newRow();

                placements.push_back ({ &entry, { x, y, w, h } });
                x += w + gap;
                rowHeight = juce::jmax (rowHeight, h);
                break;
            }
        }
    }

    // Closes the last row so its height counts in y before the bottom margin is added.
    newRow();
    totalHeight = y + margin;
    return placements;
}

juce::Image GallerySheet::render() const
{
    const auto* lf = cmn::PluginLookAndFeel::getInstance();

    int height = 0;
    const auto placements = layOut (height);

    // The image is sized by the layout just run, so every rectangle falls within its height.
    juce::Image sheet (juce::Image::ARGB, width, height, true);
    juce::Graphics g (sheet);
    g.fillAll (lf->windowBackgroundColour);

    for (const auto& p : placements)
    {
        if (p.entry->kind == Entry::Kind::section)
        {
            g.setColour (lf->textColour);
            g.setFont (sectionFont());
            // The title sits 10 pixels above the bottom of its band, leaving room for the
            // one-pixel rule 6 pixels up.
            g.drawText (p.entry->text, p.bounds.withTrimmedBottom (10), juce::Justification::bottomLeft, true);
            g.setColour (lf->outlineColour);
            g.fillRect (p.bounds.getX(), p.bounds.getBottom() - 6, p.bounds.getWidth(), 1);
            continue;
        }

        const auto& picture = p.entry->picture;
        g.drawImageAt (picture, p.bounds.getX(), p.bounds.getY());

        g.setColour (lf->secondaryTextColour);
        g.setFont (captionFont());
        // The caption starts 2 pixels under the picture and fills the rest of the caption room.
        g.drawText (p.entry->text, p.bounds.getX(), p.bounds.getY() + picture.getHeight() + 2,
                    p.bounds.getWidth(), captionHeight - 2, juce::Justification::topLeft, true);
    }

    return sheet;
}

juce::Image snapshot (juce::Component& c)
{
    // jmax keeps a zero-sized component from asking for an image with no pixels.
    juce::Image picture (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
    juce::Graphics g (picture);
    c.paintEntireComponent (g, true);
    return picture;
}

} // namespace kestrelon::gallery
