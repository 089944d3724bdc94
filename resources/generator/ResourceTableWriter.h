#pragma once

#include <juce_core/juce_core.h>

namespace artgen
{

/** Writes the C++ source that holds every resource's bytes and the resource table. */
class ResourceTableWriter
{
public:
    /** Sets the stored bytes and unpacked size of a resource id (1..33). */
    void set (int id, juce::MemoryBlock stored, int unpackedSize);

    /** True once every id has its bytes. */
    bool isComplete (juce::String& missing) const;

    /** The source text: one byte array per distinct content, then the table. */
    juce::String createSource() const;

private:
    struct Row
    {
        juce::MemoryBlock stored;
        int unpackedSize = -1;
        bool isSet = false;
    };

    static constexpr int numResources = 33;
    Row rows[numResources + 1];

    int firstRowWithSameBytes (int id) const;
    static void appendBytes (juce::MemoryOutputStream& out, const juce::MemoryBlock& bytes);
};

} // namespace artgen
