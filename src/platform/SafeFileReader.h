#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace cmn
{
/** Reads a small file that comes from outside the running program (a settings
    file, a preset, the user's folder list).

    The file is opened without blocking and checked on the open descriptor, and only
    a regular file is read: a named pipe with the right name can't block the reader
    (a plain open waits for a writer for ever), and a link to a device such as
    /dev/zero can't feed it without end. A file larger than the cap is not read. */
class SafeFileReader
{
public:
    /** The bytes of a regular file of at most maxBytes; nothing for anything else, a
        larger file, one that cannot be opened, or one that grew while being read. */
    static std::optional<std::vector<char>> read (const juce::File& file, size_t maxBytes);
};
} // namespace cmn
