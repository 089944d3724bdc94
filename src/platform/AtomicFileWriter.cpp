#include "platform/AtomicFileWriter.h"

#include "platform/DescriptorIo.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace cmn
{
namespace
{
/** Moves the temporary file onto the target without ever replacing an existing one. */
bool renameWithoutReplacing (const char* from, const char* to)
{
   #ifdef RENAME_NOREPLACE
    if (::renameat2 (AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return true;

    if (errno != EINVAL && errno != ENOSYS)
        return false;
   #endif

    // A file system without the no-replace rename: a hard link fails on a taken name.
    if (::link (from, to) != 0)
        return false;

    ::unlink (from);
    return true;
}

/** A name of its own beside the target, within the usual 255-byte name limit. */
juce::File createTemporarySibling (const juce::File& target)
{
    auto name = target.getFileName();

    while (name.getNumBytesAsUTF8() > 160)
        name = name.dropLastCharacters (1);

    return target.getSiblingFile ("." + name + ".tmp-" + juce::String (::getpid()) + "-"
                                  + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
}

void syncFolder (const juce::File& folder)
{
    const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (fd >= 0)
    {
        ::fsync (fd);
        ::close (fd);
    }
}

/** Writes the bytes to a temporary file beside the target and renames it into place. */
bool writeThroughTemporary (const juce::File& target, const void* data, size_t numBytes, bool replaceExisting)
{
    if (target == juce::File() || (data == nullptr && numBytes > 0))
        return false;

    // A name of its own beside the target: two programs saving at once never share it.
    const auto temporaryPath = createTemporarySibling (target).getFullPathName();
    const int fd = ::open (temporaryPath.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);

    if (fd < 0)
        return false;

    auto ok = writeAllBytes (fd, data, numBytes) && ::fsync (fd) == 0;
    ok = (::close (fd) == 0) && ok;
    const auto* from = temporaryPath.toRawUTF8();
    const auto* to = target.getFullPathName().toRawUTF8();
    ok = ok && (replaceExisting ? ::rename (from, to) == 0 : renameWithoutReplacing (from, to));

    if (! ok)
    {
        ::unlink (temporaryPath.toRawUTF8());
        return false;
    }

    syncFolder (target.getParentDirectory());
    return true;
}
} // namespace

bool AtomicFileWriter::replace (const juce::File& target, const void* data, size_t numBytes)
{
    return writeThroughTemporary (target, data, numBytes, true);
}

bool AtomicFileWriter::create (const juce::File& target, const void* data, size_t numBytes)
{
    return writeThroughTemporary (target, data, numBytes, false);
}

bool AtomicFileWriter::isTemporaryFileName (const juce::String& fileName)
{
    return fileName.startsWithChar ('.') && fileName.contains (".tmp-");
}

bool AtomicFileWriter::replace (const juce::File& target, const juce::String& text)
{
    const auto utf8 = text.toUTF8();
    return replace (target, utf8.getAddress(), utf8.sizeInBytes() - 1);
}
} // namespace cmn
