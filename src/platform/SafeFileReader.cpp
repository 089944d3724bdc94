/*
 * Reads a whole small regular file in one pass, with the size taken from the open descriptor so
 * that the checks and the read concern the same file.
 */
#include "platform/SafeFileReader.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cmn
{
namespace
{
/** Closes the descriptor when it goes. */
struct ScopedFd
{
    // Owns the descriptor; a negative one from a failed open is never closed.
    explicit ScopedFd (int fdToOwn) : fd (fdToOwn) {}
    ~ScopedFd() { if (fd >= 0) ::close (fd); }

    ScopedFd (const ScopedFd&) = delete;
    ScopedFd& operator= (const ScopedFd&) = delete;

    const int fd;
};
} // namespace

std::optional<std::vector<char>> SafeFileReader::read (const juce::File& file, size_t maxBytes)
{
    // O_NONBLOCK keeps the open from waiting on a pipe with no writer, and O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    const ScopedFd opened (::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat info {};

    if (opened.fd < 0 || ::fstat (opened.fd, &info) != 0 || ! S_ISREG (info.st_mode) || (uint64_t) info.st_size > maxBytes)
        return std::nullopt;

    // One byte more than its size, to see whether it grew.
    std::vector<char> bytes ((size_t) info.st_size + 1);
    size_t got = 0;

    while (got < bytes.size())
    {
        const auto n = ::read (opened.fd, bytes.data() + got, bytes.size() - got);

        // A read cut short by a signal is retried, not counted as a failure.
        if (n < 0 && errno == EINTR)
            continue;

        if (n < 0)
            return std::nullopt;

        // End of file: a file that shrank since fstat leaves got below its size.
        if (n == 0)
            break;

        got += (size_t) n;
    }

    // Reading the extra byte means the file grew after fstat, so the result would be cut short.
    if (got > (size_t) info.st_size)
        return std::nullopt;

    // Trims the spare byte, or more when the file shrank while it was being read.
    bytes.resize (got);
    return bytes;
}
} // namespace cmn
