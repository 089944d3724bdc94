#include "platform/AtomicFileWriter.h"

#include "platform/DescriptorIo.h"
#include "platform/PathKind.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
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

const char* const temporaryMark = ".tmp-";

/** The most of the target's name that a temporary name holds, so that it stays well
    within the usual 255-byte limit of a name. */
constexpr size_t maxTargetNameBytes = 160;

juce::String cutToBytes (juce::String text, size_t maxBytes)
{
    while (text.getNumBytesAsUTF8() > maxBytes)
        text = text.dropLastCharacters (1);

    return text;
}

/** The name, cut to maxBytes in the middle: its extension (from the last dot), which
    tells whose a leftover is, stays whole when it fits. */
juce::String shortenKeepingExtension (const juce::String& name, size_t maxBytes)
{
    const auto dot = name.lastIndexOfChar ('.');
    const auto extension = dot > 0 ? name.substring (dot) : juce::String();
    const auto extensionBytes = extension.getNumBytesAsUTF8();

    if (name.getNumBytesAsUTF8() <= maxBytes || extension.isEmpty() || extensionBytes >= maxBytes)
        return cutToBytes (name, maxBytes);

    return cutToBytes (name.substring (0, dot), maxBytes - extensionBytes) + extension;
}

/** A name of its own beside the target, within the usual 255-byte name limit:
    ".NAME.tmp-PID-HEX", the writer's process id and a random number. A long NAME keeps
    its extension, so a leftover of a long name still tells whose it is. */
juce::File createTemporarySibling (const juce::File& target)
{
    // A generator of its own: writers on several threads at once share none.
    juce::Random random;

    return target.getSiblingFile ("." + shortenKeepingExtension (target.getFileName(), maxTargetNameBytes)
                                  + temporaryMark + juce::String (::getpid()) + "-"
                                  + juce::String::toHexString (random.nextInt64()));
}

/** The process id in a name of the writer's form, or 0 for any other name. */
pid_t getWriterProcessId (const juce::String& fileName)
{
    constexpr int maxPidDigits = 9;     // the kernel's limit is 4194304
    constexpr int maxHexDigits = 16;    // a 64-bit number without leading zeros
    const auto mark = fileName.lastIndexOf (temporaryMark);

    // At least one character of the target's name between the dot and the mark.
    if (! fileName.startsWithChar ('.') || mark < 2)
        return 0;

    const auto rest = fileName.substring (mark + (int) std::strlen (temporaryMark));
    const auto pid = rest.upToFirstOccurrenceOf ("-", false, false);
    const auto hex = rest.fromFirstOccurrenceOf ("-", false, false);

    const auto isNumber = [] (const juce::String& digits, const char* allowed, int maxDigits)
    {
        return digits.isNotEmpty() && digits.length() <= maxDigits && digits.containsOnly (allowed)
               && (digits.length() == 1 || ! digits.startsWithChar ('0'));
    };

    if (! isNumber (pid, "0123456789", maxPidDigits) || ! isNumber (hex, "0123456789abcdef", maxHexDigits))
        return 0;

    return (pid_t) pid.getIntValue();
}

/** The program a process runs, empty when that cannot be read. A program replaced
    on disk since it started reads as its path all the same. */
juce::String getProgramOf (const juce::String& process)
{
    const juce::String deletedMark (" (deleted)");
    char path[4096] {};
    const auto length = ::readlink (("/proc/" + process + "/exe").toRawUTF8(), path, sizeof (path) - 1);

    if (length <= 0)
        return {};

    const auto program = juce::String::fromUTF8 (path, (int) length);
    return program.endsWith (deletedMark) ? program.dropLastCharacters (deletedMark.length()) : program;
}

/** Whether the process may still finish a temporary file: it runs this program, or
    it runs and its program cannot be read (then it is given the benefit of the doubt). */
bool mayStillBeWriting (pid_t pid)
{
    if (pid == ::getpid())
        return true;

    if (::kill (pid, 0) != 0 && errno == ESRCH)
        return false;

    const auto own = getProgramOf ("self");
    const auto other = getProgramOf (juce::String (pid));
    return own.isEmpty() || other.isEmpty() || own == other;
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

/** The failure of the system call that just failed, in the system's words. */
juce::Result systemFailure()
{
    return juce::Result::fail (std::strerror (errno));
}

/** As many links as the system itself follows in one path. */
constexpr int maxLinksFollowed = 40;

/** The file a path leads to through symbolic links, so that a link (a file kept in a
    synced folder) stays a link and what it names is replaced; the path itself when it
    is no link. */
juce::Result followLinks (const juce::File& path, juce::File& file)
{
    file = path;

    for (int followed = 0; getPathKind (file) == PathKind::symbolicLink; ++followed)
    {
        if (followed == maxLinksFollowed)
            return juce::Result::fail (std::strerror (ELOOP));

        char target[PATH_MAX] {};
        const auto length = ::readlink (file.getFullPathName().toRawUTF8(), target, sizeof (target) - 1);

        if (length <= 0)
            return systemFailure();

        // A relative link is read from the folder the link stands in, as the system does.
        char folder[PATH_MAX] {};
        const auto* resolvedFolder = ::realpath (file.getParentDirectory().getFullPathName().toRawUTF8(), folder);
        const auto base = resolvedFolder != nullptr ? juce::File (juce::String::fromUTF8 (folder)) : file.getParentDirectory();
        file = base.getChildFile (juce::String::fromUTF8 (target, (int) length));
    }

    return juce::Result::ok();
}

/** Writes the bytes to a temporary file beside the target and renames it into place;
    the new file gets the given permission bits, else those a new file gets. */
juce::Result writeThroughTemporary (const juce::File& target, const void* data, size_t numBytes, bool replaceExisting,
                                    std::optional<mode_t> permissions = {})
{
    if (target == juce::File() || (data == nullptr && numBytes > 0))
        return juce::Result::fail ("Nothing to write to");

    // A name of its own beside the target: two programs saving at once never share it.
    const auto temporaryPath = createTemporarySibling (target).getFullPathName();
    const int fd = ::open (temporaryPath.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);

    if (fd < 0)
        return systemFailure();

    // A file the player kept private stays private: the bits are set before a byte is in it.
    auto result = (! permissions.has_value() || ::fchmod (fd, *permissions) == 0)
                      && writeAllBytes (fd, data, numBytes) && ::fsync (fd) == 0
                  ? juce::Result::ok() : systemFailure();

    if (::close (fd) != 0 && result.wasOk())
        result = systemFailure();

    const auto* from = temporaryPath.toRawUTF8();
    const auto* to = target.getFullPathName().toRawUTF8();

    if (result.wasOk() && ! (replaceExisting ? ::rename (from, to) == 0 : renameWithoutReplacing (from, to)))
        result = systemFailure();

    if (result.failed())
    {
        ::unlink (temporaryPath.toRawUTF8());
        return result;
    }

    syncFolder (target.getParentDirectory());
    return result;
}
} // namespace

juce::Result AtomicFileWriter::replace (const juce::File& target, const void* data, size_t numBytes)
{
    juce::File file;

    if (const auto followed = followLinks (target, file); followed.failed())
        return followed;

    struct stat info {};

    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
        return writeThroughTemporary (file, data, numBytes, true);

    // The rename would replace a file nobody may write (root may write anything, and
    // the folder decides a rename): its mode bits are looked at here.
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return juce::Result::fail ("it is read-only");

    if (::access (file.getFullPathName().toRawUTF8(), W_OK) != 0 && errno == EACCES)
        return systemFailure();

    return writeThroughTemporary (file, data, numBytes, true, info.st_mode & 07777);
}

juce::Result AtomicFileWriter::create (const juce::File& target, const void* data, size_t numBytes)
{
    return writeThroughTemporary (target, data, numBytes, false);
}

bool AtomicFileWriter::isTemporaryFileName (const juce::String& fileName)
{
    return fileName.startsWithChar ('.') && fileName.contains (temporaryMark);
}

bool AtomicFileWriter::isLeftoverOfGoneWriter (const juce::String& fileName)
{
    const auto pid = getWriterProcessId (fileName);
    return pid > 0 && ! mayStillBeWriting (pid);
}

juce::Result AtomicFileWriter::replace (const juce::File& target, const juce::String& text)
{
    const auto utf8 = text.toUTF8();
    return replace (target, utf8.getAddress(), utf8.sizeInBytes() - 1);
}
} // namespace cmn
