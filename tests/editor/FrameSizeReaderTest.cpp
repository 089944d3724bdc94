/*
 * Tests how ControlImageStrip reads a strip's frame size from the tEXt chunks of PNG bytes, and
 * how it falls back to the image's own size. Crafted byte sequences are built from small chunk
 * helpers and passed to readFrameSize in a buffer of exactly their size. Each case gives the width
 * and height expected, with -1 where the reader finds no value. A second test splices the same
 * chunks into a PNG that JUCE really encodes, then checks decodeStrip's frame size and frame
 * count.
 */
#include "editor/ControlImageStrip.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<juce::uint8>;

// The eight signature bytes that every crafted PNG starts with; NotAPng and
// ShorterThanTheSignature depart from them.
const Bytes pngSignature { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };

void appendBigEndian32 (Bytes& out, juce::uint32 v)
{
    // Most significant byte first: the shifts 24, 16, 8 and 0 take the four bytes of v in turn, so
    // 13 comes out as 00 00 00 0d.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back ((juce::uint8) (v >> shift));
}

/** A chunk with the given type and data; the length field says `declaredLength`
    when given (to craft lies), else the data's size. The CRC is not checked by the
    reader, so zeros do. */
Bytes chunk (const std::string& type, const std::string& data, juce::int64 declaredLength = -1)
{
    Bytes out;
    // A negative declaredLength means none was given; cast to 32 bits, 0xffffffffLL stays the
    // largest length the field can say.
    appendBigEndian32 (out, (juce::uint32) (declaredLength >= 0 ? declaredLength : (juce::int64) data.size()));
    out.insert (out.end(), type.begin(), type.end());
    out.insert (out.end(), data.begin(), data.end());
    appendBigEndian32 (out, 0);
    return out;
}

// Appends a zero byte after the keyword-and-value; TextWithoutZeroByte shows the reader finds the
// value without one.
Bytes text (const std::string& keywordAndValue)    { return chunk ("tEXt", keywordAndValue + std::string (1, '\0')); }

Bytes png (std::initializer_list<Bytes> chunks)
{
    Bytes out = pngSignature;
    for (auto& c : chunks)
        out.insert (out.end(), c.begin(), c.end());
    return out;
}

// Thirteen data bytes make the header chunk 4 + 4 + 13 + 4 = 25 bytes long; the cut points below
// and decodablePng count on that size.
const Bytes ihdr = chunk ("IHDR", std::string (13, '\x01'));
const Bytes idat = chunk ("IDAT", "xxxx");
const Bytes iend = chunk ("IEND", "");

struct FrameSizeCase
{
    const char* name;
    Bytes bytes;
    int width, height;
};

class FrameSizeReader : public ::testing::TestWithParam<FrameSizeCase> {};

// The reader gets the bytes in a buffer of exactly their size, so AddressSanitizer
// catches any read past the end.
TEST_P (FrameSizeReader, ReadsTheFrameSizeOrGivesUp)
{
    const auto& c = GetParam();
    // A heap array of exactly size bytes leaves no slack after the data, such as a vector's spare
    // capacity could give.
    auto exact = std::make_unique<juce::uint8[]> (c.bytes.size());
    std::memcpy (exact.get(), c.bytes.data(), c.bytes.size());

    const auto size = cmn::ControlImageStrip::readFrameSize (exact.get(), c.bytes.size());

    EXPECT_EQ (size.width, c.width);
    EXPECT_EQ (size.height, c.height);
}

// Takes the vector by value and shortens the copy. HalfAChunkHeader keeps 8 + 25 + 6 bytes: the
// signature, the header chunk and six of the text chunk's eight header bytes. TruncatedTextChunk
// keeps the first text chunk (4 + 4 + 11 + 4 = 23 bytes) and 12 bytes of the second, its header
// and four data bytes, so only the width is read.
Bytes cutShort (Bytes b, size_t keep)   { b.resize (keep); return b; }

// Each case is named after its name field through the lambda at the end. The cases show that the
// walk stops at IDAT, only the first key of a text counts, and a later value replaces a zero.
INSTANTIATE_TEST_SUITE_P (
    CraftedPngs, FrameSizeReader,
    ::testing::Values (
        FrameSizeCase { "Valid", png ({ ihdr, text ("frame_w=64"), text ("frame_h=64"), idat, iend }), 64, 64 },
        FrameSizeCase { "UpperCaseKeyAndType", png ({ ihdr, chunk ("TEXT", std::string ("FRAME_W=32") + '\0'), text ("Frame_H=16"), idat }), 32, 16 },
        FrameSizeCase { "TextWithoutZeroByte", png ({ ihdr, chunk ("tEXt", "frame_w=8"), chunk ("tEXt", "frame_h=9"), idat }), 8, 9 },
        FrameSizeCase { "BothKeysInOneTextSetWidthOnly", png ({ ihdr, text ("frame_w frame_h=12"), idat }), 12, -1 },
        FrameSizeCase { "ChunkAfterIdatIsNotRead", png ({ ihdr, text ("frame_w=64"), idat, text ("frame_h=64"), iend }), 64, -1 },
        FrameSizeCase { "LowerCaseIdatEndsTheWalk", png ({ ihdr, chunk ("idat", "x"), text ("frame_w=64") }), -1, -1 },
        FrameSizeCase { "ZeroKeepsWalking", png ({ ihdr, text ("frame_w=0"), text ("frame_h=64"), text ("frame_w=5"), idat }), 5, 64 },
        FrameSizeCase { "Negative", png ({ ihdr, text ("frame_w=-8"), text ("frame_h=64"), idat }), -8, 64 },
        FrameSizeCase { "NoDigitsGiveZero", png ({ ihdr, text ("frame_w="), text ("frame_h=x"), idat }), 0, 0 },
        FrameSizeCase { "LongDigitRunSaturates", png ({ ihdr, text ("frame_w=99999999999999999999999"), text ("frame_h=-99999999999999999999"), idat }), INT_MAX, -INT_MAX },
        FrameSizeCase { "NoTextChunks", png ({ ihdr, idat, iend }), -1, -1 },
        FrameSizeCase { "NotAPng", Bytes { 0x89, 'J', 'P', 'G', 0, 0, 0, 0, 0, 0, 0, 4, 't', 'E', 'X', 't' }, -1, -1 },
        FrameSizeCase { "ShorterThanTheSignature", Bytes { 0x89, 'P' }, -1, -1 },
        FrameSizeCase { "SignatureOnly", pngSignature, -1, -1 },
        FrameSizeCase { "HalfAChunkHeader", cutShort (png ({ ihdr, text ("frame_w=64") }), 8 + 25 + 6), -1, -1 },
        FrameSizeCase { "TruncatedTextChunk", cutShort (png ({ ihdr, text ("frame_w=64"), text ("frame_h=64") }), 8 + 25 + 23 + 12), 64, -1 },
        FrameSizeCase { "TextLengthPastTheEnd", png ({ ihdr, text ("frame_w=64"), chunk ("tEXt", "frame_h=64", 1000) }), 64, -1 },
        FrameSizeCase { "OversizedLengthOnOtherChunk", png ({ ihdr, chunk ("zzZz", "abc", 0xffffffffLL), text ("frame_w=64"), text ("frame_h=64") }), -1, -1 },
        FrameSizeCase { "OversizedTextLength", png ({ chunk ("tEXt", "frame_w=64", 0xfffffff0LL) }), -1, -1 }),
    [] (const auto& paramInfo) { return std::string (paramInfo.param.name); });

//==============================================================================
/** A real, decodable PNG of the given size with the given chunks spliced in after
    its header chunk. */
Bytes decodablePng (int width, int height, std::initializer_list<Bytes> extraChunks)
{
    // A transparent image written by JUCE's PNG writer: its first chunk after the signature is the
    // 25-byte header.
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::MemoryOutputStream stream;
    juce::PNGImageFormat().writeImageToStream (image, stream);

    const auto* data = static_cast<const juce::uint8*> (stream.getData());
    Bytes original (data, data + stream.getDataSize());
    // 8 + 25 skips the signature and the header chunk, so the extra chunks land ahead of
    // everything the writer put after the header.
    const auto afterHeader = original.begin() + 8 + 25;

    Bytes out (original.begin(), afterHeader);
    for (auto& c : extraChunks)
        out.insert (out.end(), c.begin(), c.end());
    out.insert (out.end(), afterHeader, original.end());
    return out;
}

TEST (FrameSizeReader, NonPositiveOrMissingSizesFallBackToTheImageSize)
{
    struct Case { std::initializer_list<Bytes> chunks; int frameW, frameH, frames; };
    // The image is 4 by 12. A 4 by 4 frame gives 12 / 4 = 3 frames; a zero, negative or missing
    // value falls back to the image's side, so -4 and 0 give a single 4 by 12 frame.
    const Case cases[] {
        { { text ("frame_w=4"), text ("frame_h=4") }, 4, 4, 3 },
        { { text ("frame_w=0"), text ("frame_h=4") }, 4, 4, 3 },
        { { text ("frame_w=-4"), text ("frame_h=0") }, 4, 12, 1 },
        { {}, 4, 12, 1 },
    };

    for (const auto& c : cases)
    {
        const auto bytes = decodablePng (4, 12, c.chunks);
        // The resource id passed in must come back unchanged in the entry.
        const auto entry = cmn::ControlImageStrip::decodeStrip (7, bytes.data(), bytes.size());

        ASSERT_TRUE (entry.image.isValid());
        EXPECT_EQ (entry.resourceId, 7);
        EXPECT_EQ (entry.frameW, c.frameW);
        EXPECT_EQ (entry.frameH, c.frameH);
        EXPECT_EQ (cmn::ControlImageStrip::getNumFrames (entry), c.frames);
    }
}
} // namespace
