#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace kestrelon::gallery
{
/**
    One PNG sheet of captioned pictures, grouped under section headings. Pieces
    flow left to right and wrap at the sheet's width; the height follows from
    what was added. Drawn on the program's window background, so every piece
    looks as it does in the program.
*/
class GallerySheet
{
public:
    explicit GallerySheet (int sheetWidth);

    void addSection (const juce::String& title);

    /** Adds a picture drawn at its own size, with a caption under it. */
    void addPiece (const juce::String& caption, const juce::Image& picture);

    /** Starts a new row, even if the current one has room left. */
    void endRow();

    juce::Image render() const;

private:
    struct Entry
    {
        enum class Kind { section, piece, rowBreak };

        Kind kind;
        juce::String text;
        juce::Image picture;
    };

    struct Placement
    {
        const Entry* entry;
        juce::Rectangle<int> bounds;
    };

    std::vector<Placement> layOut (int& totalHeight) const;

    int width;
    std::vector<Entry> entries;
};

/** Renders a component, with its children, onto a transparent picture of its size. */
juce::Image snapshot (juce::Component&);

} // namespace kestrelon::gallery
