#pragma once

#include "editor/ControlPanelLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <memory>

namespace cmn
{
/** One decoded film strip as the strip cache holds it. */
struct ImageStripCacheEntry
{
    int resourceId = 0;
    juce::Image image;
    int frameW = -1;
    int frameH = -1;
};

//==============================================================================
/**
    A control's film strip: all positions of a knob as equal frames in one image,
    plus the control's placement on the control panel.

    The strip image is big and shared by every knob, so it is decoded once into a
    process-wide cache keyed by resource id, with a use count per id; the last strip
    to go frees it. Message thread only.
*/
class ControlImageStrip
{
public:
    /** The embedded film strip every knob uses. */
    static constexpr int knobStripResourceId = 31;

    explicit ControlImageStrip (const ControlStripPlacement& placement);
    ControlImageStrip();
    virtual ~ControlImageStrip();

    /** Draws frame `frameIndex` fitted and centred in `area`, then scaled and shifted
        as the placement says. Draws nothing without a strip or past the last frame.
        The image takes the opacity of the context's current colour. */
    void drawFrame (juce::Graphics& g, unsigned int frameIndex, juce::Rectangle<float> area) const;

    const ControlStripPlacement& getPlacement() const noexcept    { return placement; }

    /** The strip's cache entry, or nullptr when the strip image could not be decoded. */
    const ImageStripCacheEntry* getEntry() const noexcept         { return entry.get(); }

    /** Number of frames in the strip; 0 without an image. */
    int getNumFrames() const noexcept;

    /** The frame count of an entry: a strip as wide as a frame is vertical. */
    static int getNumFrames (const ImageStripCacheEntry& entry) noexcept;

    //==============================================================================
    /** Frame size found in a PNG file's "frame_w=N" / "frame_h=N" text chunks placed
        before the image data; -1 for a size that is not given. */
    struct FrameSize
    {
        int width = -1;
        int height = -1;
    };

    /** Reads the frame size from the text chunks of PNG bytes. The bytes are not
        trusted: every chunk length is checked against what remains. */
    static FrameSize readFrameSize (const void* data, size_t size);

    /** Decodes strip bytes into an entry; a frame size that is missing, zero or
        negative falls back to the image's size. The entry's image is invalid when
        the bytes don't decode. */
    static ImageStripCacheEntry decodeStrip (int resourceId, const void* data, size_t size);

    /** Number of live strips of a resource id (0 when none). */
    static int getUseCount (int resourceId);

    /** True while the cache holds a decoded strip for the id. */
    static bool isCached (int resourceId);

private:
    std::unique_ptr<ImageStripCacheEntry> entry;
    ControlStripPlacement placement;

    static ImageStripCacheEntry loadStrip();
    static void addStripUse (int resourceId);
    static void releaseStrip (const ImageStripCacheEntry& entryToRelease);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlImageStrip)
};
} // namespace cmn
