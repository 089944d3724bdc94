/*
 * Decodes the embedded knob film strip once into a process-wide map and shares it among
 * ControlImageStrip objects through a use count per resource id. The constructor calls loadStrip,
 * which either reuses the cached entry or decodes the resource bytes. Decoding reads the frame
 * size from PNG text chunks that come before the image data. loadStrip counts one use whether or
 * not decoding worked, and every use must be matched by one releaseStrip call; the last release
 * erases both the count and the cached image. drawFrame cuts one frame out of a horizontal or
 * vertical strip and draws it through the placement's transform.
 */
#include "editor/ControlImageStrip.h"

#include "ui/BinResManager.h"

#include <limits>
#include <map>
#include <string_view>

namespace cmn
{
namespace
{
// The strip cache: decoded strips and the number of live strips per resource id.
// An id is in stripCache only while its use count is at least 1.
std::map<int, ImageStripCacheEntry> stripCache;
std::map<int, juce::int32> stripUseCounts;

// Compares byte by byte, casting each byte to unsigned char first so bytes above 127 don't become
// negative code points; each byte is lowercased alone, so multi-byte UTF-8 characters are not
// folded as characters.
bool equalsIgnoreCase (std::string_view a, std::string_view b) noexcept
{
    if (a.size() != b.size())
        return false;

    for (size_t i = 0; i < a.size(); ++i)
        if (juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) (unsigned char) a[i])
             != juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) (unsigned char) b[i]))
            return false;

    return true;
}

// Slides a window of the key's length along the text; an empty key matches at position 0, and a
// key longer than the text gives false because the loop never runs.
bool containsIgnoreCase (std::string_view text, std::string_view key) noexcept
{
    for (size_t i = 0; i + key.size() <= text.size(); ++i)
        if (equalsIgnoreCase (text.substr (i, key.size()), key))
            return true;

    return false;
}

/** The decimal number at the end of a text ("frame_w=64" gives 64); a minus sign
    right before the digits makes it negative, no digits give 0. Long digit runs
    saturate instead of overflowing. */
int trailingNumber (std::string_view text) noexcept
{
    // Walks back over the trailing digits: for "frame_w=64" start stops at 8, just after the '='.
    auto start = text.size();

    while (start > 0 && text[start - 1] >= '0' && text[start - 1] <= '9')
        --start;

    constexpr auto maxValue = (juce::int64) std::numeric_limits<int>::max();
    juce::int64 value = 0;

    for (auto i = start; i < text.size(); ++i)
        value = std::min (maxValue, value * 10 + (text[i] - '0'));

    // start < size requires at least one digit, and start > 0 that a character exists before them:
    // "frame_h=-5" gives -5.
    const bool negative = start > 0 && start < text.size() && text[start - 1] == '-';
    return (int) (negative ? -value : value);
}

juce::uint32 readBigEndian32 (const juce::uint8* p) noexcept
{
    // PNG chunk lengths are stored as big-endian 32-bit values; the caller must have checked that
    // 4 bytes remain.
    return ((juce::uint32) p[0] << 24) | ((juce::uint32) p[1] << 16)
         | ((juce::uint32) p[2] << 8)  |  (juce::uint32) p[3];
}
} // namespace

//==============================================================================
ControlImageStrip::ControlImageStrip (const ControlStripPlacement& placementToUse)
    : placement (placementToUse)
{
    // loadStrip has already counted a use even when nothing decoded, so a failed load gives that
    // use back here to keep the count matched.
    auto acquired = loadStrip();

    if (acquired.image.isValid())
        entry = std::make_unique<ImageStripCacheEntry> (std::move (acquired));
    else
        releaseStrip (acquired);
}

ControlImageStrip::ControlImageStrip()
    : ControlImageStrip (ControlStripPlacement {})
{
}

ControlImageStrip::~ControlImageStrip()
{
    // A null entry means the constructor already released its use; releasing again would take away
    // another strip's use.
    if (entry != nullptr)
        releaseStrip (*entry);

    entry.reset();
}

//==============================================================================
int ControlImageStrip::getNumFrames() const noexcept
{
    return entry != nullptr ? getNumFrames (*entry) : 0;
}

int ControlImageStrip::getNumFrames (const ImageStripCacheEntry& e) noexcept
{
    if (! e.image.isValid() || e.frameW <= 0 || e.frameH <= 0)
        return 0;

    // A strip exactly one frame wide is read as vertical: a 64x640 image with 64x64 frames gives
    // 640 / 64 = 10. Otherwise it is read as horizontal, and integer division drops any partial
    // frame.
    if (e.image.getWidth() == e.frameW)
        return e.image.getHeight() / e.frameH;

    return e.image.getWidth() / e.frameW;
}

void ControlImageStrip::drawFrame (juce::Graphics& g, unsigned int frameIndex, juce::Rectangle<float> area) const
{
    if (entry == nullptr || ! entry->image.isValid())
        return;

    const auto numFrames = getNumFrames (*entry);

    if (numFrames <= 0 || frameIndex >= (unsigned int) numFrames)
        return;

    const auto frameW = entry->frameW;
    const auto frameH = entry->frameH;
    const auto index = (int) frameIndex;
    // Uses the same vertical rule as getNumFrames, so a frame index counts rows there: frame 3 of
    // a vertical 64x64 strip is (0, 192, 64, 64).
    const bool vertical = entry->image.getWidth() == frameW;

    const auto frameArea = vertical ? juce::Rectangle<int> (0, index * frameH, frameW, frameH)
                                    : juce::Rectangle<int> (index * frameW, 0, frameW, frameH);
    const auto frame = entry->image.getClippedImage (frameArea);

    if (! g.getClipBounds().isEmpty())
        g.drawImageTransformed (frame, placement.getFrameTransform (frameW, frameH, area), false);
}

//==============================================================================
ControlImageStrip::FrameSize ControlImageStrip::readFrameSize (const void* data, size_t size)
{
    FrameSize result;
    const auto* bytes = static_cast<const juce::uint8*> (data);

    // Only the first four signature bytes are checked; the loop then starts after the full 8-byte
    // signature.
    if (bytes == nullptr || size < 4 || bytes[0] != 0x89 || bytes[1] != 'P' || bytes[2] != 'N' || bytes[3] != 'G')
        return result;

    constexpr juce::uint64 chunkHeaderSize = 8;   // length and type
    constexpr juce::uint64 chunkCrcSize = 4;
    const auto end = (juce::uint64) size;

    // The cursor is 64-bit, so adding a 32-bit length plus header and CRC can't wrap around.
    for (juce::uint64 cursor = 8; cursor < end;)
    {
        if (end - cursor < chunkHeaderSize)
            break;

        const auto length = (juce::uint64) readBigEndian32 (bytes + cursor);
        const std::string_view type (reinterpret_cast<const char*> (bytes + cursor + 4), 4);

        // Text chunks that come after the first image data chunk are never read.
        if (equalsIgnoreCase (type, "IDAT"))
            break;

        const auto dataStart = cursor + chunkHeaderSize;

        // A length running past the end of the data means the file is cut short or
        // corrupt: nothing after this point can be trusted.
        if (length > end - dataStart)
            break;

        if (equalsIgnoreCase (type, "tEXt"))
        {
            std::string_view text (reinterpret_cast<const char*> (bytes + dataStart), (size_t) length);
            // Only the text before the first NUL is searched, so the size must sit in that part;
            // with no NUL, find gives npos and the whole chunk is kept.
            text = text.substr (0, text.find ('\0'));

            // "frame_w" is tested first, so a text naming both sizes sets only the width.
            if (containsIgnoreCase (text, "frame_w"))
                result.width = trailingNumber (text);
            else if (containsIgnoreCase (text, "frame_h"))
                result.height = trailingNumber (text);
        }

        // Once both sizes are found, the search stops and later chunks can't override them.
        if (result.width > 0 && result.height > 0)
            break;

        // Next chunk = 8-byte header + data + 4-byte CRC: a 13-byte IHDR at offset 8 moves the
        // cursor to 33.
        cursor = dataStart + length + chunkCrcSize;
    }

    return result;
}

ImageStripCacheEntry ControlImageStrip::decodeStrip (int resourceId, const void* data, size_t size)
{
    ImageStripCacheEntry result;
    // The id is set even on failure, so releaseStrip can find the use count for the id.
    result.resourceId = resourceId;

    if (data == nullptr || size == 0)
        return result;

    result.image = juce::ImageFileFormat::loadFrom (data, size);

    if (! result.image.isValid())
        return result;

    // A missing or non-positive size means "one frame of the whole image"; keeping
    // such a value would divide by zero when counting frames.
    const auto frameSize = readFrameSize (data, size);
    // A width found alone on a 64x640 image gives 64x640 frames, which getNumFrames counts as one
    // frame.
    result.frameW = frameSize.width > 0 ? frameSize.width : result.image.getWidth();
    result.frameH = frameSize.height > 0 ? frameSize.height : result.image.getHeight();
    return result;
}

//==============================================================================
ImageStripCacheEntry ControlImageStrip::loadStrip()
{
    constexpr auto id = knobStripResourceId;
    ImageStripCacheEntry result;
    result.resourceId = id;

    // A cache hit shares the already decoded image without decoding the bytes again.
    if (auto cached = stripCache.find (id); cached != stripCache.end())
    {
        result = cached->second;
    }
    else
    {
        const auto* data = BinResManager::getData (id);
        const auto size = BinResManager::getDataSize (id);

        if (data != nullptr && size > 0)
        {
            auto decoded = decodeStrip (id, data, (size_t) size);

            // A failed decode is not cached, so every later strip tries the bytes again.
            if (decoded.image.isValid())
            {
                stripCache[id] = decoded;
                result = std::move (decoded);
            }
        }
    }

    addStripUse (id);
    return result;
}

void ControlImageStrip::addStripUse (int resourceId)
{
    // operator[] creates a zero count for a new id, so the first use makes it 1.
    ++stripUseCounts[resourceId];
}

void ControlImageStrip::releaseStrip (const ImageStripCacheEntry& entryToRelease)
{
    const auto count = stripUseCounts.find (entryToRelease.resourceId);

    // Releasing an id with no count changes nothing.
    if (count == stripUseCounts.end())
        return;

    if (count->second >= 2)
    {
        --count->second;
        return;
    }

    // The last use removes both the count and the decoded image, so the next loadStrip decodes
    // afresh.
    const auto id = entryToRelease.resourceId;
    stripUseCounts.erase (count);
    stripCache.erase (id);
}

int ControlImageStrip::getUseCount (int resourceId)
{
    const auto count = stripUseCounts.find (resourceId);
    return count != stripUseCounts.end() ? (int) count->second : 0;
}

bool ControlImageStrip::isCached (int resourceId)
{
    return stripCache.find (resourceId) != stripCache.end();
}
} // namespace cmn
