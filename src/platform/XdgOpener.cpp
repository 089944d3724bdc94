#include "platform/XdgOpener.h"

#include "platform/DescriptorIo.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace cmn
{
namespace
{
/** What the watching child writes into its report pipe. */
struct Report
{
    enum Kind : int { opened, notStarted, failed, killed, lost };

    int kind = lost;
    int value = 0;   ///< exec's error, the exit status or the signal
};

struct Watcher
{
    pid_t pid = -1;
    int reportFd = -1;
};

//==============================================================================
// The watching child: only async-signal-safe calls from fork to _exit.

long long nowMs() noexcept
{
    timespec t {};
    ::clock_gettime (CLOCK_MONOTONIC, &t);
    return (long long) t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

/** Waits for the started handler to end, for at most waitMs; SIGCHLD is blocked,
    so it waits in sigtimedwait for the handler's end. */
Report waitForHandler (pid_t handler, int waitMs, const sigset_t& childSignal) noexcept
{
    const auto deadline = nowMs() + waitMs;

    for (;;)
    {
        int status = 0;
        const auto ended = ::waitpid (handler, &status, WNOHANG);

        if (ended == handler)
        {
            if (WIFEXITED (status))
                return WEXITSTATUS (status) == 0 ? Report { Report::opened, 0 } : Report { Report::failed, WEXITSTATUS (status) };

            return { Report::killed, WTERMSIG (status) };
        }

        const auto remaining = deadline - nowMs();

        if (ended < 0 && errno != EINTR)
            return { Report::lost, errno };

        if (remaining <= 0)
            return { Report::opened, 0 };   // still running: a handler that stays

        const timespec timeout { (time_t) (remaining / 1000), (long) (remaining % 1000) * 1000000 };
        ::sigtimedwait (&childSignal, nullptr, &timeout);
    }
}

/** Closes every descriptor above the standard three but the kept ones. Another
    thread may fork a watcher of its own at any moment, so this child can hold the
    pipes of another opening: holding their write ends would keep that opening's
    reader waiting for as long as this child lives, and two such watchers would
    wait for each other for good. */
void closeAllDescriptorsBut (int a, int b, int c) noexcept
{
    int kept[] { a, b, c };

    // Sorted by hand: three numbers, nothing that may allocate.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2 - i; ++j)
            if (kept[j] > kept[j + 1])
                std::swap (kept[j], kept[j + 1]);

    unsigned int next = 3;

    for (const auto fd : kept)
    {
        if (fd < (int) next)
            continue;

        if ((unsigned int) fd > next)
            ::close_range (next, (unsigned int) fd - 1, 0);

        next = (unsigned int) fd + 1;
    }

    ::close_range (next, ~0u, 0);
}

[[noreturn]] void runWatcher (char* const argv[], int reportFd, const int execPipe[2], int waitMs) noexcept
{
    closeAllDescriptorsBut (reportFd, execPipe[0], execPipe[1]);
    ::setsid();

    // The handler's end must reach this child as SIGCHLD, whatever the program set.
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    ::sigemptyset (&defaultAction.sa_mask);
    ::sigaction (SIGCHLD, &defaultAction, nullptr);

    sigset_t childSignal, originalMask;
    ::sigemptyset (&childSignal);
    ::sigaddset (&childSignal, SIGCHLD);
    ::sigprocmask (SIG_BLOCK, &childSignal, &originalMask);

    const pid_t handler = ::fork();

    if (handler == 0)
    {
        ::sigprocmask (SIG_SETMASK, &originalMask, nullptr);
        ::close (execPipe[0]);
        ::close (reportFd);
        ::execvp (argv[0], argv);

        // Only reached when exec failed: the pipe, closed on a successful exec, says why.
        const int error = errno;
        writeAllBytes (execPipe[1], &error, sizeof (error));
        ::_exit (127);
    }

    ::close (execPipe[1]);
    Report report;

    if (handler < 0)
    {
        report = { Report::notStarted, errno };
    }
    else
    {
        int execError = 0;

        if (readAllBytes (execPipe[0], &execError, sizeof (execError)) == sizeof (execError))
        {
            while (::waitpid (handler, nullptr, 0) < 0 && errno == EINTR) {}
            report = { Report::notStarted, execError };
        }
        else
        {
            report = waitForHandler (handler, waitMs, childSignal);
        }
    }

    writeAllBytes (reportFd, &report, sizeof (report));
    ::_exit (0);
}

//==============================================================================
/** Forks the watching child, which starts xdg-open; none when it could not be forked. */
std::optional<Watcher> startWatcher (const juce::String& target, int waitMs)
{
    // Everything exec needs is built before fork: after it, only async-signal-safe
    // calls are made.
    std::string program ("xdg-open"), argument = target.toStdString();
    char* argv[] { program.data(), argument.data(), nullptr };

    int reportPipe[2], execPipe[2];

    if (::pipe2 (reportPipe, O_CLOEXEC) != 0)
        return {};

    if (::pipe2 (execPipe, O_CLOEXEC) != 0)
    {
        ::close (reportPipe[0]);
        ::close (reportPipe[1]);
        return {};
    }

    const pid_t watcher = ::fork();

    if (watcher == 0)
    {
        ::close (reportPipe[0]);
        runWatcher (argv, reportPipe[1], execPipe, waitMs);
    }

    ::close (reportPipe[1]);
    ::close (execPipe[0]);
    ::close (execPipe[1]);

    if (watcher < 0)
    {
        ::close (reportPipe[0]);
        return {};
    }

    return Watcher { watcher, reportPipe[0] };
}

/** Takes the watching child's report and reaps it; it ends right after reporting. */
Report finish (const Watcher& watcher)
{
    Report report;

    if (readAllBytes (watcher.reportFd, &report, sizeof (report)) != sizeof (report))
        report = {};

    ::close (watcher.reportFd);

    while (::waitpid (watcher.pid, nullptr, 0) < 0 && errno == EINTR) {}

    return report;
}

juce::Result describe (const Report& report, const juce::String& target)
{
    const auto failure = [&target] (const juce::String& why)
    {
        return juce::Result::fail ("Couldn't open " + target + ": " + why);
    };

    switch (report.kind)
    {
        case Report::opened:     return juce::Result::ok();
        case Report::notStarted: return failure ("xdg-open could not be started (" + juce::String (std::generic_category().message (report.value)) + ")");
        case Report::failed:     return failure ("xdg-open ended with status " + juce::String (report.value));
        case Report::killed:     return failure ("xdg-open was ended by signal " + juce::String (report.value));
        default:                 break;
    }

    return failure ("the process that starts xdg-open ended without an answer");
}

juce::Result refused (const juce::String& target)
{
    return juce::Result::fail ("Couldn't open " + target + ": not an absolute path or a web address");
}

juce::Result notForked (const juce::String& target)
{
    return juce::Result::fail ("Couldn't open " + target + ": no process could be started");
}
} // namespace

//==============================================================================
XdgOpener::XdgOpener (int waitMs) : handlerWaitMs (juce::jmax (0, waitMs)) {}

juce::Result XdgOpener::openAndWait (const juce::String& target)
{
    if (! isAcceptableTarget (target))
        return refused (target);

    const auto watcher = startWatcher (target, handlerWaitMs);

    if (! watcher)
        return notForked (target);

    return describe (finish (*watcher), target);
}

bool XdgOpener::open (const juce::String& target)
{
    return openAndWait (target).wasOk();
}

void XdgOpener::openInBackground (const juce::String& target, std::function<void (const juce::Result&)> whenKnown)
{
    const auto tellLater = [whenKnown] (const juce::Result& result)
    {
        if (whenKnown != nullptr)
            juce::MessageManager::callAsync ([whenKnown, result] { whenKnown (result); });
    };

    if (! isAcceptableTarget (target))
    {
        tellLater (refused (target));
        return;
    }

    const auto watcher = startWatcher (target, handlerWaitMs);

    if (! watcher)
    {
        tellLater (notForked (target));
        return;
    }

    // The message loop watches the report pipe; the report arrives when the watching
    // child knows the answer, after which it ends at once.
    juce::LinuxEventLoop::registerFdCallback (watcher->reportFd, [watcher = *watcher, target, whenKnown] (int fd)
    {
        juce::LinuxEventLoop::unregisterFdCallback (fd);
        const auto result = describe (finish (watcher), target);

        if (whenKnown != nullptr)
            whenKnown (result);
    });
}
} // namespace cmn
