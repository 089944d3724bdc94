#pragma once

#include <juce_core/juce_core.h>

namespace cmn
{
/** What stands at a path itself: a symbolic link there is not followed. */
enum class PathKind
{
    nothing,        ///< no entry at all (or one that cannot be looked at)
    folder,
    regularFile,
    symbolicLink,   ///< a link, whether or not what it points to exists
    other           ///< a pipe, a socket or a device
};

/** The kind of what stands at the path itself (lstat). */
PathKind getPathKind (const juce::File& file);

/** True when something, even a dangling symbolic link, has this path. */
bool pathIsTaken (const juce::File& file);

/** True when the path names a regular file, following a symbolic link (stat): a
    link to a regular file counts, a pipe or a device never does. */
bool isRegularFile (const juce::File& file);
} // namespace cmn
