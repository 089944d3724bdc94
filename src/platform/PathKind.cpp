/*
 * Tells what stands at a path, with lstat for the entry itself and stat for what a link leads to.
 */
#include "platform/PathKind.h"

#include <sys/stat.h>

namespace cmn
{
PathKind getPathKind (const juce::File& file)
{
    struct stat info {};

    // A failed lstat, whether from a missing entry or a denied lookup, counts as nothing.
    if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return PathKind::nothing;

    if (S_ISDIR (info.st_mode))
        return PathKind::folder;

    if (S_ISREG (info.st_mode))
        return PathKind::regularFile;

    if (S_ISLNK (info.st_mode))
        return PathKind::symbolicLink;

    return PathKind::other;
}

bool pathIsTaken (const juce::File& file)
{
    return getPathKind (file) != PathKind::nothing;
}

bool isRegularFile (const juce::File& file)
{
    // stat follows links, so a dangling link fails here and gives false.
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}
} // namespace cmn
