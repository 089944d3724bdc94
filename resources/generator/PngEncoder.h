#pragma once

#include <juce_graphics/juce_graphics.h>

namespace artgen
{

/** Encodes images as PNG files, optionally with tEXt chunks ahead of the image data. */
class PngEncoder
{
public:
    /** The PNG bytes of the image: RGB for an image without alpha, else RGBA. Each
        keyword becomes a tEXt chunk with an empty text, placed right after the header.
    */
    static juce::MemoryBlock encode (const juce::Image& image, const juce::StringArray& keywords = {});

private:
    static void appendChunk (juce::MemoryOutputStream& out, const char* type, const juce::MemoryBlock& data);
    static juce::uint32 crc32 (const juce::uint8* data, size_t size, juce::uint32 crc);
};

} // namespace artgen
