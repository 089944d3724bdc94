/*
 * Loops over raw read and write calls until the whole count has moved, resuming short transfers
 * where they stopped and retrying each call that EINTR interrupted.
 */
#include "platform/DescriptorIo.h"

#include <cerrno>
#include <unistd.h>

namespace cmn
{
bool writeAllBytes (int fd, const void* data, size_t numBytes) noexcept
{
    const auto* bytes = static_cast<const char*> (data);

    while (numBytes > 0)
    {
        const auto n = ::write (fd, bytes, numBytes);

        if (n < 0 && errno == EINTR)
            continue;

        // A write of zero bytes counts as a failure too, so the loop cannot go round forever
        // without progress.
        if (n <= 0)
            return false;

        bytes += n;
        numBytes -= (size_t) n;
    }

    return true;
}

size_t readAllBytes (int fd, void* data, size_t numBytes) noexcept
{
    auto* bytes = static_cast<char*> (data);
    size_t got = 0;

    while (got < numBytes)
    {
        const auto n = ::read (fd, bytes + got, numBytes - got);

        if (n < 0 && errno == EINTR)
            continue;

        // Zero means end of file; the count so far is returned, and a caller compares it with
        // numBytes to tell a short read.
        if (n <= 0)
            break;

        got += (size_t) n;
    }

    return got;
}
} // namespace cmn
