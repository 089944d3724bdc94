// kestrelon_artgen: makes every embedded image and icon of the program at build time.
//
// It draws the PNG art, compresses the SVG icons with zlib and writes the C++ source
// of the resource table. Outputs are rewritten only when their bytes change, so an
// unchanged run leaves the build with nothing to redo.
//
//   kestrelon_artgen <icon folder> <font folder> <table source to write> <folder for the PNGs>

#include <juce_graphics/juce_graphics.h>

#include "ArtStyle.h"
#include "BrandArt.h"
#include "ControlArt.h"
#include "KnobStripArt.h"
#include "PedalFaceArt.h"
#include "PictureArt.h"
#include "PngEncoder.h"
#include "ResourceTableWriter.h"

#include <functional>
#include <iostream>

namespace
{

// One generated PNG: its resource id, the output file name, the function that draws it and the
// keywords passed to PngEncoder (used by the knob strip for its frame size).
struct Picture
{
    int id;
    const char* fileName;
    std::function<juce::Image()> draw;
    juce::StringArray keywords;
};

struct Icon
{
    int id;
    const char* fileName;
};

// SVG icons loaded from the icon folder; open-folder.svg is read for two ids and stored under
// each.
const Icon icons[] = {
    { 8, "muted-speaker.svg" },   { 9, "open-folder.svg" },  { 10, "waste-bin.svg" },
    { 11, "floppy-disk.svg" },    { 12, "thin-cross.svg" },  { 13, "bold-cross.svg" },
    { 17, "chevron-right.svg" },  { 18, "letter-a.svg" },    { 19, "letter-b.svg" },
    { 20, "document.svg" },       { 21, "menu-bars.svg" },   { 22, "chevron-left.svg" },
    { 23, "open-folder.svg" },    { 24, "arrow-redo.svg" },  { 25, "device-panel.svg" },
    { 26, "floppy-disk-frame.svg" }, { 27, "arrow-undo.svg" }, { 28, "info.svg" },
};

std::vector<Picture> pictures()
{
    using namespace artgen;
    return {
        { 1, "01-banner-harrier.png", [] { return BrandArt::drawBanner (1); }, {} },
        { 2, "02-banner-osprey.png", [] { return BrandArt::drawBanner (2); }, {} },
        { 3, "03-banner-merlin.png", [] { return BrandArt::drawBanner (3); }, {} },
        { 4, "04-amplifier-stack.png", PictureArt::drawAmplifierStack, {} },
        { 5, "05-guitar.png", PictureArt::drawGuitar, {} },
        { 6, "06-flame.png", PictureArt::drawFlame, {} },
        { 7, "07-bypass-switch.png", ControlArt::drawSwitch, {} },
        { 14, "14-meter-bar-unlit.png", [] { return ControlArt::drawMeterBar (false); }, {} },
        { 15, "15-meter-bar-lit.png", [] { return ControlArt::drawMeterBar (true); }, {} },
        { 16, "16-fader-cap.png", ControlArt::drawFaderCap, {} },
        { 29, "29-product-icon.png", [] { return BrandArt::drawProductIcon (512); }, {} },
        { 30, "30-product-icon-small.png", [] { return BrandArt::drawProductIcon (256); }, {} },
        { 31, "31-knob-strip.png", KnobStripArt::draw, { "frame_w=64", "frame_h=64" } },
        { 32, "32-pedal-face.png", PedalFaceArt::draw, {} },
        { 33, "33-valves.png", PictureArt::drawValves, {} },
    };
}

// Returns true without touching the file when its bytes already match, so its timestamp stays and
// the build sees nothing new. Sizes are compared before memcmp, so the comparison never reads past
// the loaded data. A file that cannot be read is simply rewritten.
bool writeIfChanged (const juce::File& file, const void* data, size_t size)
{
    juce::MemoryBlock existing;

    if (file.existsAsFile() && file.loadFileAsData (existing)
         && existing.getSize() == size && std::memcmp (existing.getData(), data, size) == 0)
        return true;

    file.getParentDirectory().createDirectory();
    return file.replaceWithData (data, size);
}

juce::MemoryBlock compress (const juce::MemoryBlock& plain)
{
    // Level 5 gives the icons the zlib header 0x78 0x5e.
    juce::MemoryOutputStream packed;
    {
        // The compressor lives in its own block so that its destructor flushes the last data into
        // packed before the block is read out.
        juce::GZIPCompressorOutputStream zlib (packed, 5);
        zlib.write (plain.getData(), plain.getSize());
    }
    return packed.getMemoryBlock();
}

// Prints the message to stderr and returns 1, so main can return it directly as the exit status.
int fail (const juce::String& message)
{
    std::cerr << "kestrelon_artgen: " << message << std::endl;
    return 1;
}

} // namespace

int main (int argc, char** argv)
{
    // The program name plus exactly four paths.
    if (argc != 5)
        return fail ("usage: kestrelon_artgen <icon folder> <font folder> <table source> <png folder>");

    const juce::File iconFolder (juce::String::fromUTF8 (argv[1]));
    const juce::File fontFolder (juce::String::fromUTF8 (argv[2]));
    const juce::File tableSource (juce::String::fromUTF8 (argv[3]));
    const juce::File pngFolder (juce::String::fromUTF8 (argv[4]));

    // The fonts must load before any picture is drawn, since the drawing code sets its text with
    // ArtFonts.
    if (! artgen::ArtFonts::load (fontFolder))
        return fail ("DejaVu Sans (DejaVuSans.ttf, DejaVuSans-Bold.ttf) not found in " + fontFolder.getFullPathName());

    artgen::ResourceTableWriter table;

    for (auto& icon : icons)
    {
        juce::MemoryBlock svg;

        // An empty SVG counts as a failure, as does one that cannot be read.
        if (! iconFolder.getChildFile (icon.fileName).loadFileAsData (svg) || svg.isEmpty())
            return fail (juce::String ("cannot read icon ") + icon.fileName);

        // The table stores the compressed bytes together with the uncompressed size.
        table.set (icon.id, compress (svg), (int) svg.getSize());
    }

    // Each picture is drawn, encoded, written to the PNG folder and stored in the table as the
    // same PNG bytes without further compression. A failure stops the run, and files already
    // written stay in place.
    for (auto& picture : pictures())
    {
        const auto png = artgen::PngEncoder::encode (picture.draw(), picture.keywords);

        if (! writeIfChanged (pngFolder.getChildFile (picture.fileName), png.getData(), png.getSize()))
            return fail (juce::String ("cannot write ") + picture.fileName);

        table.set (picture.id, png, (int) png.getSize());
    }

    juce::String missing;

    // isComplete fills missing with the absent ids, and the table source is written only when none
    // is missing.
    if (! table.isComplete (missing))
        return fail ("no resource for ids " + missing);

    const auto source = table.createSource().toStdString();

    if (! writeIfChanged (tableSource, source.data(), source.size()))
        return fail ("cannot write " + tableSource.getFullPathName());

    return 0;
}
