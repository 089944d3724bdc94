/*
 * Loads the two DejaVu faces into file-level typeface pointers, which the ArtFonts getters then
 * wrap at any height. Alongside these, it supplies paint helpers for centred one-line text, path
 * shadows and a small blur. ArtFonts::load has to succeed before regular, bold or lettering can
 * give the intended faces, because until then both pointers are empty.
 */
#include "ArtStyle.h"

namespace artgen
{

namespace
{
    // Every getter reads these; each call to load replaces both, so the latest load is the one in
    // use.
    juce::Typeface::Ptr regularFace, boldFace;

    juce::Typeface::Ptr loadFace (const juce::File& file)
    {
        juce::MemoryBlock data;

        // An unreadable or empty file yields null here, which makes load return false.
        if (! file.loadFileAsData (data) || data.isEmpty())
            return nullptr;

        return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    }
}

bool ArtFonts::load (const juce::File& fontFolder)
{
    regularFace = loadFace (fontFolder.getChildFile ("DejaVuSans.ttf"));
    boldFace = loadFace (fontFolder.getChildFile ("DejaVuSans-Bold.ttf"));
    return regularFace != nullptr && boldFace != nullptr;
}

juce::Font ArtFonts::regular (float height)
{
    return juce::Font (regularFace).withHeight (height);
}

juce::Font ArtFonts::bold (float height)
{
    return juce::Font (boldFace).withHeight (height);
}

juce::Font ArtFonts::lettering (float height, float spacing)
{
    return bold (height).withExtraKerningFactor (spacing);
}

namespace paint
{

void centredText (juce::Graphics& g, const juce::String& text, juce::Font font,
                  juce::Point<float> centre, juce::Colour colour)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);

    // Centre the ink, not the advance box (letter spacing adds room after the last
    // glyph), and centre capitals vertically whatever the descenders.
    juce::GlyphArrangement capital;
    capital.addLineOfText (font, "H", 0.0f, 0.0f);
    const auto capHeight = capital.getBoundingBox (0, -1, true).getHeight();
    const auto ink = glyphs.getBoundingBox (0, -1, true);
    // The glyphs sit on a baseline at y 0, so shifting by centre.y plus half the cap height puts
    // the middle of a capital on centre.y; with a cap height of 20, the baseline lands 10 below
    // the centre.
    glyphs.moveRangeOfGlyphs (0, -1, centre.x - ink.getCentreX(), centre.y + capHeight * 0.5f);

    g.setColour (colour);
    glyphs.draw (g);
}

void dropShadow (juce::Graphics& g, const juce::Path& path, juce::Colour colour,
                 int radius, juce::Point<int> offset)
{
    juce::DropShadow (colour, radius, offset).drawForPath (g, path);
}

void soften (juce::Image& image)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    const int w = pixels.width, h = pixels.height;
    // One buffer sized to the longer side serves both passes. Each line is copied out before it is
    // written, so every pixel blends its unchanged neighbours rather than ones already blurred.
    std::vector<juce::Colour> row ((size_t) juce::jmax (w, h));

    auto blend = [] (juce::Colour a, juce::Colour b, juce::Colour c)
    {
        auto mix = [] (juce::uint8 x, juce::uint8 y, juce::uint8 z)
        {
            // Weights 1, 2, 1 over 4, with the +2 rounding to nearest: 0, 255, 0 gives (0 + 510 +
            // 0 + 2) / 4 = 128.
            return (juce::uint8) ((x + 2 * y + z + 2) / 4);
        };

        return juce::Colour (mix (a.getRed(), b.getRed(), c.getRed()),
                             mix (a.getGreen(), b.getGreen(), c.getGreen()),
                             mix (a.getBlue(), b.getBlue(), c.getBlue()),
                             mix (a.getAlpha(), b.getAlpha(), c.getAlpha()));
    };

    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
            row[(size_t) x] = pixels.getPixelColour (x, y);

        // Edges repeat their own pixel: at x 0, with 255 there and 0 beside it, the result is (255
        // + 510 + 0 + 2) / 4 = 191.
        for (int x = 0; x < w; ++x)
            pixels.setPixelColour (x, y, blend (row[(size_t) juce::jmax (0, x - 1)], row[(size_t) x],
                                                row[(size_t) juce::jmin (w - 1, x + 1)]));
    }

    // The column pass reads the row-blurred image, so the two passes together make a 3 by 3 blur.
    for (int x = 0; x < w; ++x)
    {
        for (int y = 0; y < h; ++y)
            row[(size_t) y] = pixels.getPixelColour (x, y);

        for (int y = 0; y < h; ++y)
            pixels.setPixelColour (x, y, blend (row[(size_t) juce::jmax (0, y - 1)], row[(size_t) y],
                                                row[(size_t) juce::jmin (h - 1, y + 1)]));
    }
}

} // namespace paint

} // namespace artgen
