// The resource unpacker on any bytes: the first four give the declared size, the
// rest is the stored stream. A success holds exactly the declared size.

#include "FuzzSupport.h"

#include "ui/BinResManager.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;

    // Kept to 64 KiB, more than any icon, so the run does not spend its time
    // allocating blocks for sizes no stream of a few kilobytes reaches.
    const auto declared = (std::int32_t) (juce::ByteOrder::littleEndianInt (data) % (1u << 16));
    const auto stored = data + 4;
    const auto storedSize = (std::int32_t) (size - 4);

    juce::MemoryBlock block;
    const auto ok = cmn::BinResManager::unpack ({ stored, storedSize, declared }, block);

    if (ok && block.getSize() != (size_t) declared)
        kestrelon::fuzz::fail ("an unpacked resource is not its declared size");

    if (! ok && block.getSize() > (size_t) declared)
        kestrelon::fuzz::fail ("a failed unpack leaves more than the declared size");

    return 0;
}
