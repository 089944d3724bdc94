#include "platform/AtomicFileWriter.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace cmn
{
namespace
{
bool writeAll (int fd, const char* bytes, size_t numBytes)
{
    while (numBytes > 0)
    {
        const auto n = ::write (fd, bytes, numBytes);

        if (n < 0 && errno == EINTR)
            continue;

        if (n <= 0)
            return false;

        bytes += n;
        numBytes -= (size_t) n;
    }

    return true;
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
} // namespace

bool AtomicFileWriter::replace (const juce::File& target, const void* data, size_t numBytes)
{
    if (target == juce::File() || (data == nullptr && numBytes > 0))
        return false;

    // A name of its own beside the target: two programs saving at once never share it.
    const auto temporary = target.getSiblingFile ("." + target.getFileName() + ".tmp-"
                                                  + juce::String (::getpid()) + "-"
                                                  + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    const auto temporaryPath = temporary.getFullPathName();
    const int fd = ::open (temporaryPath.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);

    if (fd < 0)
        return false;

    auto ok = writeAll (fd, static_cast<const char*> (data), numBytes) && ::fsync (fd) == 0;
    ok = (::close (fd) == 0) && ok;
    ok = ok && ::rename (temporaryPath.toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;

    if (! ok)
    {
        ::unlink (temporaryPath.toRawUTF8());
        return false;
    }

    syncFolder (target.getParentDirectory());
    return true;
}

bool AtomicFileWriter::replace (const juce::File& target, const juce::String& text)
{
    const auto utf8 = text.toUTF8();
    return replace (target, utf8.getAddress(), utf8.sizeInBytes() - 1);
}
} // namespace cmn
