#pragma once

#include <juce_core/juce_core.h>

namespace cmn
{
/** Replaces a file's contents so that a reader, or the next start after a crash or
    a kill, sees either the whole old file or the whole new one, never a part.

    The bytes go into a new file beside the target, are flushed to the disk, and the
    new file is then renamed over the target (one step on the same file system); the
    folder is flushed last so the rename itself survives a power cut. The target's
    folder must exist. A failure leaves the target as it was; its result holds the
    system's reason ("Permission denied", "No space left on device"). */
class AtomicFileWriter
{
public:
    /** Replaces the target's contents. A target that is a symbolic link keeps being one:
        the file it leads to is replaced, through a temporary file beside that file. The
        new file keeps the old one's permission bits (a private 0600 file stays so). A
        file without any write permission bit is the user's "do not change": it is
        never replaced, whoever runs the program ("it is read-only"), nor is one the
        program may not write ("Permission denied"). */
    static juce::Result replace (const juce::File& target, const void* data, size_t numBytes);
    static juce::Result replace (const juce::File& target, const juce::String& text);

    /** The same for a file that must not exist yet: when the target is taken (even
        by a dangling link) nothing is replaced and the result is a failure. */
    static juce::Result create (const juce::File& target, const void* data, size_t numBytes);

    /** True for the name of a temporary file of this writer (which a kill at the
        wrong moment can leave behind): a hidden name that holds ".tmp-". */
    static bool isTemporaryFileName (const juce::String& fileName);

    /** True for a temporary file that no writer will finish: the name has exactly
        the form this writer gives it, ".NAME.tmp-PID-HEX", and the process PID no
        longer runs, or runs another program (the number was given out again). A
        temporary file of a running copy of this program, which may be saving at
        this moment, is never one, nor is any name of another form. */
    static bool isLeftoverOfGoneWriter (const juce::String& fileName);
};
} // namespace cmn
