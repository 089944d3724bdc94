// The film strip's chunk reader: the frame size from the text chunks of PNG bytes.
// (The image itself is decoded by the framework, and only ever from the program's
// own embedded data: its PNG loader must never see outside bytes.)

#include "FuzzSupport.h"

#include "editor/ControlImageStrip.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    cmn::ControlImageStrip::readFrameSize (data, size);
    return 0;
}
