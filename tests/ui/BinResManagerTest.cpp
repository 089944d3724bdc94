/*
 * Tests the embedded resource table behind BinResManager against a list of expected kinds and
 * sizes for ids 1 to 33. SVG entries are unpacked, parsed and rendered. PNG entries are compared
 * byte for byte with their unpacked form and with their header fields. Further tests run damaged
 * copies of one packed stream through unpack with a hand-built table row. They also cover ids
 * outside the table, a PNG's text chunks and how createSvgDrawable applies opacity.
 */
#include <gtest/gtest.h>

#include "ui/BinResManager.h"

namespace
{

using cmn::BinResManager;

// pngRgb and pngRgba match the PNG colour types 2 and 6 checked below; SVG rows leave width and
// height at 0.
enum class Kind { pngRgb, pngRgba, svg };

struct Expected
{
    int id;
    Kind kind;
    int width = 0, height = 0;
};

// Lets gtest name a failing parameter by its id instead of printing the struct's raw bytes.
void PrintTo (const Expected& e, std::ostream* os) { *os << "resource " << e.id; }

// One row for each id from 1 to 33 with no gaps; the out-of-range test uses 34 as the first id
// past the end.
const Expected resources[] = {
    { 1, Kind::pngRgb, 728, 90 },     { 2, Kind::pngRgb, 728, 90 },     { 3, Kind::pngRgb, 728, 90 },
    { 4, Kind::pngRgba, 256, 256 },   { 5, Kind::pngRgba, 256, 256 },   { 6, Kind::pngRgba, 256, 256 },
    { 7, Kind::pngRgba, 134, 128 },   { 8, Kind::svg },                 { 9, Kind::svg },
    { 10, Kind::svg },                { 11, Kind::svg },                { 12, Kind::svg },
    { 13, Kind::svg },                { 14, Kind::pngRgb, 189, 14 },    { 15, Kind::pngRgb, 189, 14 },
    { 16, Kind::pngRgba, 63, 74 },    { 17, Kind::svg },                { 18, Kind::svg },
    { 19, Kind::svg },                { 20, Kind::svg },                { 21, Kind::svg },
    { 22, Kind::svg },                { 23, Kind::svg },                { 24, Kind::svg },
    { 25, Kind::svg },                { 26, Kind::svg },                { 27, Kind::svg },
    { 28, Kind::svg },                { 29, Kind::pngRgba, 512, 512 },  { 30, Kind::pngRgba, 256, 256 },
    { 31, Kind::pngRgba, 64, 8128 },  { 32, Kind::pngRgb, 2133, 514 },  { 33, Kind::pngRgb, 626, 362 },
};

const juce::uint8* bytesOf (int id)
{
    return static_cast<const juce::uint8*> (BinResManager::getData (id));
}

juce::uint32 bigEndian (const juce::uint8* p)
{
    // Reads a 4-byte big-endian integer, the byte order PNG uses for lengths and sizes: bytes 00
    // 00 02 D8 give 2 × 256 + 216 = 728.
    return (juce::uint32 (p[0]) << 24) | (juce::uint32 (p[1]) << 16) | (juce::uint32 (p[2]) << 8) | p[3];
}

// The icons are recoloured by replacing opaque black, so black must be their only ink.
void expectOnlyBlackInk (juce::Drawable& icon)
{
    // Black turns red before drawing, so any drawn pixel that is not red came from ink of another
    // colour.
    icon.replaceColour (juce::Colours::black, juce::Colours::red);
    juce::Image image (juce::Image::ARGB, 48, 48, true);
    {
        juce::Graphics g (image);
        icon.drawWithin (g, image.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
    }

    // The margins of 5 leave room for rounding in the partly transparent pixels along the shapes'
    // edges.
    int inked = 0, otherInk = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (const auto pixel = image.getPixelAt (x, y); pixel.getAlpha() > 0)
                (pixel.getRed() > 250 && pixel.getGreen() < 5 && pixel.getBlue() < 5 ? inked : otherInk)++;

    // At least one twentieth of the image, 2304 / 20 = 115 pixels, must be red, so an icon that
    // draws almost nothing also fails.
    EXPECT_GT (inked, 48 * 48 / 20);
    EXPECT_EQ (otherInk, 0);
}

class EmbeddedResourceTest : public ::testing::TestWithParam<Expected> {};

TEST_P (EmbeddedResourceTest, HasItsKindAndSize)
{
    const auto& e = GetParam();
    const auto stored = BinResManager::getDataSize (e.id);
    const auto unpacked = BinResManager::getUnpackedSize (e.id);
    ASSERT_NE (BinResManager::getData (e.id), nullptr);
    ASSERT_GT (stored, 0);

    juce::MemoryBlock block;
    ASSERT_TRUE (BinResManager::getResource (e.id, block));
    ASSERT_EQ (block.getSize(), (size_t) unpacked);

    if (e.kind == Kind::svg)
    {
        // The stored bytes of an SVG entry differ in size from its unpacked form and must start
        // with these two header bytes.
        EXPECT_NE (stored, unpacked);
        EXPECT_EQ (bytesOf (e.id)[0], 0x78);
        EXPECT_EQ (bytesOf (e.id)[1], 0x5e);

        auto svg = BinResManager::parseSvg (block);
        ASSERT_NE (svg, nullptr);
        EXPECT_TRUE (svg->hasTagName ("svg"));
        auto drawable = juce::Drawable::createFromSVG (*svg);
        ASSERT_NE (drawable, nullptr);
        // getImage gives an invalid image for SVG entries; only the PNG entries decode to images.
        EXPECT_FALSE (BinResManager::getImage (e.id).isValid());

        if (e.id != BinResManager::infoIconId)
            expectOnlyBlackInk (*drawable);

        return;
    }

    // PNG entries are stored as they are, so unpacking copies them unchanged.
    EXPECT_EQ (stored, unpacked);
    EXPECT_EQ (std::memcmp (block.getData(), bytesOf (e.id), (size_t) stored), 0);

    // The header's colour type: 2 is RGB, 6 is RGB with alpha.
    const auto* header = bytesOf (e.id) + 8;
    // After the 8-byte PNG signature, the first chunk has a 4-byte length, then its type, then
    // width at +8, height at +12, bit depth at +16 and colour type at +17.
    ASSERT_EQ (juce::String::fromUTF8 ((const char*) header + 4, 4), "IHDR");
    EXPECT_EQ (bigEndian (header + 8), (juce::uint32) e.width);
    EXPECT_EQ (bigEndian (header + 12), (juce::uint32) e.height);
    EXPECT_EQ (header[17], e.kind == Kind::pngRgb ? 2 : 6);

    const auto image = BinResManager::getImage (e.id);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), e.width);
    EXPECT_EQ (image.getHeight(), e.height);
}

// ValuesIn runs HasItsKindAndSize once for each row of the table.
INSTANTIATE_TEST_SUITE_P (AllIds, EmbeddedResourceTest, ::testing::ValuesIn (resources));

TEST (BinResManager, IdsOutsideTheTableGiveNothing)
{
    // 0 and -1 lie below the first id, and 34 lies just past the last.
    for (int id : { 0, -1, 34 })
    {
        SCOPED_TRACE (id);
        EXPECT_EQ (BinResManager::getData (id), nullptr);
        EXPECT_EQ (BinResManager::getDataSize (id), -1);
        EXPECT_EQ (BinResManager::getUnpackedSize (id), -1);

        // The block starts with content, so the test can see that a failed lookup leaves it
        // untouched.
        juce::MemoryBlock block ("keep", 4);
        EXPECT_FALSE (BinResManager::getResource (id, block));
        EXPECT_EQ (block, juce::MemoryBlock ("keep", 4));
        EXPECT_FALSE (BinResManager::getImage (id).isValid());
    }
}

TEST (BinResManager, FoldersNineAndTwentyThreeAreTheSameBytes)
{
    ASSERT_EQ (BinResManager::getDataSize (9), BinResManager::getDataSize (23));
    EXPECT_EQ (std::memcmp (bytesOf (9), bytesOf (23), (size_t) BinResManager::getDataSize (9)), 0);
}

TEST (BinResManager, ALargerBlockIsCutToTheResourceSize)
{
    for (int id : { 12, 16 })
    {
        // Much larger than either resource; getResource must shrink it to the unpacked size. Id 12
        // is an SVG and id 16 a PNG, so both paths are covered.
        juce::MemoryBlock block (100000, true);
        ASSERT_TRUE (BinResManager::getResource (id, block));
        EXPECT_EQ (block.getSize(), (size_t) BinResManager::getUnpackedSize (id));
    }
}

class CorruptStreamTest : public ::testing::Test
{
protected:
    juce::MemoryBlock packed;
    // Id 12 is an SVG entry, so the stored data copied into packed is a packed stream.
    int unpackedSize = BinResManager::getUnpackedSize (12);

    CorruptStreamTest() : packed (BinResManager::getData (12), (size_t) BinResManager::getDataSize (12)) {}

    bool unpack (const juce::MemoryBlock& stored, int declaredSize, juce::MemoryBlock& block) const
    {
        // A hand-built row with any bytes and any declared size lets unpack run on data the real
        // table never holds.
        const cmn::EmbeddedResource row { static_cast<const unsigned char*> (stored.getData()),
                                          (std::int32_t) stored.getSize(), declaredSize };
        return BinResManager::unpack (row, block);
    }
};

TEST_F (CorruptStreamTest, TheIntactStreamInflates)
{
    juce::MemoryBlock block;
    EXPECT_TRUE (unpack (packed, unpackedSize, block));
    EXPECT_EQ (block.getSize(), (size_t) unpackedSize);
}

TEST_F (CorruptStreamTest, DamagedStreamsFailWithoutTrailingBytes)
{
    juce::MemoryBlock flipped (packed);
    // XOR with 0x5a flips four bits of the middle byte.
    flipped[(size_t) packed.getSize() / 2] ^= (char) 0x5a;

    juce::MemoryBlock truncated (packed.getData(), packed.getSize() / 2);
    juce::MemoryBlock noHeader (packed);
    // Zeroes the first header byte; badChecksum below flips the lowest bit of the stream's last
    // byte.
    noHeader[0] = 0;

    juce::MemoryBlock badChecksum (packed);
    badChecksum[packed.getSize() - 1] ^= 1;

    for (auto* stored : { &flipped, &truncated, &noHeader, &badChecksum })
    {
        juce::MemoryBlock block;
        EXPECT_FALSE (unpack (*stored, unpackedSize, block));
        // A failed unpack may leave partial output in the block, but never more than the declared
        // size.
        EXPECT_LT (block.getSize(), (size_t) unpackedSize + 1);
    }
}

TEST_F (CorruptStreamTest, TheTrailerIsRequiredAndNothingMayFollowIt)
{
    // Dropping the last 4 bytes removes the trailer, and appending a single byte after it must
    // fail as well.
    juce::MemoryBlock noTrailer (packed.getData(), packed.getSize() - 4);
    juce::MemoryBlock extraByte (packed);
    extraByte.append ("x", 1);

    for (auto* stored : { &noTrailer, &extraByte })
    {
        juce::MemoryBlock block;
        EXPECT_FALSE (unpack (*stored, unpackedSize, block));
    }
}

TEST_F (CorruptStreamTest, ADeclaredSizeOfZeroTakesOnlyAnEmptyStream)
{
    const unsigned char emptyStream[] = { 0x78, 0x9c, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01 };
    // The block starts with 5 stale bytes, so a successful empty unpack must be seen to clear it.
    juce::MemoryBlock block ("stale", 5);
    EXPECT_TRUE (unpack (juce::MemoryBlock (emptyStream, sizeof (emptyStream)), 0, block));
    EXPECT_EQ (block.getSize(), 0u);

    // With 0 declared, bytes that are not a stream and the real stream with its content both fail,
    // and the block stays empty.
    EXPECT_FALSE (unpack (juce::MemoryBlock ("any bytes at all", 16), 0, block));
    EXPECT_FALSE (unpack (packed, 0, block));
    EXPECT_EQ (block.getSize(), 0u);
}

TEST_F (CorruptStreamTest, ADeclaredSizeThatIsWrongFails)
{
    // One byte short and one byte over both fail, so the output has to match the declared size
    // exactly.
    for (int declared : { unpackedSize - 1, unpackedSize + 1 })
    {
        juce::MemoryBlock block;
        EXPECT_FALSE (unpack (packed, declared, block));
        EXPECT_LE (block.getSize(), (size_t) declared);
    }
}

TEST (BinResManager, KnobStripCarriesItsFrameSizeBeforeTheImageData)
{
    // Id 31 is the 64 by 8128 strip: 8128 / 64 = 127 frames of 64 by 64.
    const auto* data = bytesOf (31);
    const auto size = (size_t) BinResManager::getDataSize (31);
    juce::StringArray texts;

    // Each chunk is a 4-byte length, a 4-byte type, its data and a 4-byte CRC, so the next one
    // starts length + 12 bytes on. The walk stops at the first IDAT, so only chunks before the
    // image data count.
    for (size_t pos = 8; pos + 8 <= size;)
    {
        const auto length = bigEndian (data + pos);
        const auto type = juce::String::fromUTF8 ((const char*) data + pos + 4, 4);

        if (type == "IDAT")
            break;

        if (type == "tEXt")
            texts.add (juce::String::fromUTF8 ((const char*) data + pos + 8, (int) length));

        pos += length + 12;
    }

    // Keyword, then the zero byte that ends it, then an empty text.
    const auto zero = juce::String::charToString (0);
    juce::StringArray expected;
    expected.add ("frame_w=64" + zero);
    expected.add ("frame_h=64" + zero);
    EXPECT_EQ (texts, expected);
}

// The left square is a direct child of the root; the right one sits one level down, inside a
// group.
std::unique_ptr<juce::XmlElement> squares()
{
    // A child square and, inside a group, a grandchild square with its own opacity.
    return juce::parseXML (R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10" viewBox="0 0 20 10">
                                <rect x="0" y="0" width="10" height="10" fill="#000000"/>
                                <g><rect x="10" y="0" width="10" height="10" fill="#000000" fill-opacity="1"/></g>
                              </svg>)");
}

juce::Image render (const juce::Drawable& drawable)
{
    // 20 by 10 matches the viewBox, so (5, 5) and (15, 5) fall in the middle of the left and right
    // squares.
    juce::Image image (juce::Image::ARGB, 20, 10, true);
    juce::Graphics g (image);
    drawable.draw (g, 1.0f);
    return image;
}

TEST (BinResManager, OpacityGoesToTheRootsDirectChildrenOnly)
{
    const auto svg = squares();
    const auto before = svg->toString();

    const auto faded = BinResManager::createSvgDrawable (svg.get(), 0.5f);
    ASSERT_NE (faded, nullptr);
    const auto image = render (*faded);
    // Opacity 0.5 gives alpha 128 of 255, with 2 of slack for rounding. The grouped square stays
    // fully opaque, and the source XML must be unchanged afterwards.
    EXPECT_NEAR (image.getPixelAt (5, 5).getAlpha(), 128, 2);
    EXPECT_EQ (image.getPixelAt (15, 5).getAlpha(), 255);
    EXPECT_EQ (svg->toString(), before);

    const auto plain = BinResManager::createSvgDrawable (svg.get(), 1.0f);
    EXPECT_EQ (render (*plain).getPixelAt (5, 5).getAlpha(), 255);
    EXPECT_EQ (BinResManager::createSvgDrawable (nullptr, 0.5f), nullptr);
}

TEST (BinResManager, InfoIconIsAnSvgDocument)
{
    const auto svg = BinResManager::getInfoIconSvg();
    ASSERT_NE (svg, nullptr);
    EXPECT_TRUE (svg->getTagName().equalsIgnoreCase ("svg"));
    EXPECT_NE (BinResManager::createInfoIconDrawable (1.0f), nullptr);

    const juce::String notSvg ("<html><body/></html>");
    // A well-formed document whose root is not svg is refused by parseSvg.
    EXPECT_EQ (BinResManager::parseSvg (juce::MemoryBlock (notSvg.toRawUTF8(), notSvg.getNumBytesAsUTF8())), nullptr);
}

} // namespace
