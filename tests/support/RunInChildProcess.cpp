/*
 * Forks the test process, runs a function in the child and sends its string back through a pipe.
 * The parent reads the pipe until end of file or a deadline fixed before the fork, kills the child
 * if the deadline passed, then reaps it. A result comes back only when the child wrote everything
 * and exited with status 0.
 */
#include "support/RunInChildProcess.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace kestrelon::test
{
namespace
{
void writeAll (int fd, const std::string& text)
{
    for (size_t done = 0; done < text.size();)
    {
        // Partial writes continue from where they stopped; any other error ends the write
        // silently, and the parent still gets what arrived.
        const auto n = ::write (fd, text.data() + done, text.size() - done);

        if (n < 0 && errno == EINTR)
            continue;

        if (n <= 0)
            return;

        done += (size_t) n;
    }
}

/** Reads the pipe to its end; false when the deadline passed first. */
bool readAll (int fd, std::chrono::steady_clock::time_point deadline, std::string& text)
{
    for (;;)
    {
        // Recomputed each pass, so retries after EINTR never extend the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now());

        if (left.count() <= 0)
            return false;

        pollfd poller { fd, POLLIN, 0 };
        const auto ready = ::poll (&poller, 1, (int) left.count());

        if (ready < 0 && errno == EINTR)
            continue;

        if (ready <= 0)
            return false;

        char buffer[4096];
        const auto n = ::read (fd, buffer, sizeof (buffer));

        if (n < 0 && errno == EINTR)
            continue;

        // End of file comes once every write end is closed, the parent's included, so the parent
        // must close its copy before reading.
        if (n <= 0)
            return true;

        text.append (buffer, (size_t) n);
    }
}
} // namespace

std::optional<std::string> runInChildProcess (const std::function<std::string()>& function, int timeoutMilliseconds)
{
    int fds[2] {};

    if (::pipe (fds) != 0)
        return std::nullopt;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMilliseconds);
    const auto child = ::fork();

    if (child == 0)
    {
        // Whatever happens, the child never returns into the test program.
        ::close (fds[0]);
        // Stays 1 when the function throws, so the parent returns nothing.
        int exitCode = 1;

        try
        {
            writeAll (fds[1], function());
            exitCode = 0;
        }
        catch (...) {}

        ::_exit (exitCode);
    }

    ::close (fds[1]);

    if (child < 0)
    {
        ::close (fds[0]);
        return std::nullopt;
    }

    std::string text;
    const auto finished = readAll (fds[0], deadline, text);
    ::close (fds[0]);

    // Killed before waiting, so a hung child cannot block waitpid; reaping afterwards leaves no
    // zombie.
    if (! finished)
        ::kill (child, SIGKILL);

    int status = 0;

    while (::waitpid (child, &status, 0) < 0 && errno == EINTR) {}

    if (! finished || ! WIFEXITED (status) || WEXITSTATUS (status) != 0)
        return std::nullopt;

    return text;
}
} // namespace kestrelon::test
