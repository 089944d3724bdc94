// The processor's state block, as a host or the settings file hands it over:
// restoring it must never fail, and what is then written restores the same state.

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    // Made once and kept to the end, as JUCE itself is (see initialiseJuce).
    static auto& probe = *new kestrelon::fuzz::StateProbe();

    probe.checkRoundTrip (data, size);

    // The same bytes as XML text in a well-formed envelope, so the fuzzer need not
    // find the magic number and the length to reach the reader.
    juce::MemoryOutputStream block;
    block.writeInt (0x21324356);
    block.writeInt ((int) size);
    block.write (data, size);
    block.writeByte (0);
    probe.checkRoundTrip (block.getData(), block.getDataSize());
    return 0;
}
