#include "PngEncoder.h"

namespace artgen
{

namespace
{
    constexpr size_t signatureSize = 8;
    constexpr size_t chunkOverhead = 12; // length, type and CRC

    juce::uint32 readBigEndian (const juce::uint8* p)
    {
        return (juce::uint32 (p[0]) << 24) | (juce::uint32 (p[1]) << 16) | (juce::uint32 (p[2]) << 8) | p[3];
    }
}

juce::MemoryBlock PngEncoder::encode (const juce::Image& image, const juce::StringArray& keywords)
{
    juce::MemoryOutputStream plain;
    juce::PNGImageFormat().writeImageToStream (image, plain);

    if (keywords.isEmpty())
        return plain.getMemoryBlock();

    // The framework's writer has no text chunks, so they go in after the header chunk
    // (IHDR is always first), well before the first IDAT.
    auto* bytes = static_cast<const juce::uint8*> (plain.getData());
    const auto headerEnd = signatureSize + chunkOverhead + readBigEndian (bytes + signatureSize);

    juce::MemoryOutputStream out;
    out.write (bytes, headerEnd);

    for (auto& keyword : keywords)
    {
        juce::MemoryBlock text (keyword.toRawUTF8(), keyword.getNumBytesAsUTF8());
        text.append ("", 1); // the zero that ends the keyword; the text after it is empty
        appendChunk (out, "tEXt", text);
    }

    out.write (bytes + headerEnd, plain.getDataSize() - headerEnd);
    return out.getMemoryBlock();
}

void PngEncoder::appendChunk (juce::MemoryOutputStream& out, const char* type, const juce::MemoryBlock& data)
{
    juce::MemoryBlock typeAndData (type, 4);
    typeAndData.append (data.getData(), data.getSize());

    out.writeIntBigEndian ((int) data.getSize());
    out.write (typeAndData.getData(), typeAndData.getSize());
    out.writeIntBigEndian ((int) crc32 (static_cast<const juce::uint8*> (typeAndData.getData()),
                                        typeAndData.getSize(), 0));
}

juce::uint32 PngEncoder::crc32 (const juce::uint8* data, size_t size, juce::uint32 crc)
{
    crc = ~crc;

    for (size_t i = 0; i < size; ++i)
    {
        crc ^= data[i];

        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }

    return ~crc;
}

} // namespace artgen
