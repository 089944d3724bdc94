#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/EmbeddedResourceTable.h"

#include <memory>

namespace cmn
{

/** The binary resource manager: hands out the numbered images and icons compiled
    into the program.

    Every operation is static and keeps no state: decoded images, drawables and
    parsed elements belong to the caller. Ids outside 1..33 give null, -1 or false.
*/
class BinResManager
{
public:
    BinResManager() = delete;

    /** The stored bytes of a resource, or nullptr for an unknown id. */
    static const void* getData (int id);

    /** The number of stored bytes, or -1 for an unknown id. */
    static int getDataSize (int id);

    /** The number of bytes once unpacked, or -1 for an unknown id. */
    static int getUnpackedSize (int id);

    /** Fills the block with the resource's unpacked bytes; the block ends up exactly
        that long. False for an unknown id (block untouched) or a stream that does not
        inflate, to its end and its checked Adler-32 trailer, to exactly its declared
        size (the block then holds only what was inflated).
    */
    static bool getResource (int id, juce::MemoryBlock& block);

    /** Unpacks one table row into the block, with the rules of getResource. */
    static bool unpack (const EmbeddedResource& resource, juce::MemoryBlock& block);

    /** The decoded image of a resource, or an invalid image. Decodes anew on each call. */
    static juce::Image getImage (int id);

    /** A drawable of the SVG element; an opacity other than 1 is given as
        "fill-opacity" to the root's direct children. The element is not changed.
    */
    static std::unique_ptr<juce::Drawable> createSvgDrawable (const juce::XmlElement* svg, float opacity);

    /** The parsed SVG document of the info icon, or nullptr. */
    static std::unique_ptr<juce::XmlElement> getInfoIconSvg();

    /** The info icon as a drawable, or nullptr. */
    static std::unique_ptr<juce::Drawable> createInfoIconDrawable (float opacity);

    /** Parses an SVG document from text; nullptr unless its root element is "svg". */
    static std::unique_ptr<juce::XmlElement> parseSvg (const juce::MemoryBlock& bytes);

    /** The close icon of the side panel and the right panel. */
    static constexpr int closeIconId = 12;

    static constexpr int infoIconId = 28;

    /** The product icon: the main menu's header, the about box and the window icon. */
    static constexpr int productIconId = 29;
};

} // namespace cmn
