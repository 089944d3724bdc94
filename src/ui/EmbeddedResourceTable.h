#pragma once

#include <cstdint>

namespace cmn
{

/** One embedded resource: its stored bytes and the size they have once unpacked.

    A row whose stored size equals its unpacked size holds the bytes as they are
    (the PNG images); otherwise the bytes are a zlib stream that inflates to exactly
    unpackedSize bytes (the SVG icons).
*/
struct EmbeddedResource
{
    const unsigned char* data;
    std::int32_t storedSize;
    std::int32_t unpackedSize;
};

/** Number of embedded resources; their ids run from 1 to this number. */
constexpr int numEmbeddedResources = 33;

/** The resource table, indexed by resource id (row 0 is unused).

    Defined in a source file that the build generates from the icons and the art
    generator (see resources/), linked into the programs with the data.
*/
extern const EmbeddedResource EmbeddedResourceTable[numEmbeddedResources + 1];

} // namespace cmn
