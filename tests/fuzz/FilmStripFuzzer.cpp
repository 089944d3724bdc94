// The film strip's reader: the frame size from the PNG text chunks, and the whole
// strip decoded as the strip cache does it.

#include "FuzzSupport.h"

#include "editor/ControlImageStrip.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    kestrelon::fuzz::initialiseJuce();

    cmn::ControlImageStrip::readFrameSize (data, size);

    const auto entry = cmn::ControlImageStrip::decodeStrip (cmn::ControlImageStrip::knobStripResourceId, data, size);

    if (entry.image.isValid())
    {
        if (entry.frameW <= 0 || entry.frameH <= 0)
            kestrelon::fuzz::fail ("a decoded strip without a frame size");

        cmn::ControlImageStrip::getNumFrames (entry);
    }

    return 0;
}
