#include "platform/QuitSignalWatcher.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace cmn
{
namespace
{
    // The one thing a signal handler may touch: the pipe's write end.
    std::atomic<int> signalPipeWriteFd { -1 };

    constexpr int watchedSignals[] = { SIGTERM, SIGINT, SIGHUP };

    extern "C" void onQuitSignal (int)
    {
        const auto savedErrno = errno;
        const auto fd = signalPipeWriteFd.load();

        if (fd >= 0)
        {
            const char byte = 1;
            [[maybe_unused]] const auto written = ::write (fd, &byte, 1);
        }

        errno = savedErrno;
    }

    void setHandler (int signal, void (*handler) (int))
    {
        struct sigaction action {};
        action.sa_handler = handler;
        sigemptyset (&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction (signal, &action, nullptr);
    }
} // namespace

QuitSignalWatcher::QuitSignalWatcher (std::function<void()> onQuitRequested)
    : callback (std::move (onQuitRequested))
{
    jassert (signalPipeWriteFd.load() < 0); // only one watcher at a time

    int fds[2];

    if (::pipe2 (fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    readFd = fds[0];
    writeFd = fds[1];
    signalPipeWriteFd.store (writeFd);

    juce::LinuxEventLoop::registerFdCallback (readFd, [this] (int) { drainPipe(); });

    for (auto signal : watchedSignals)
        setHandler (signal, onQuitSignal);
}

QuitSignalWatcher::~QuitSignalWatcher()
{
    if (readFd < 0)
        return;

    for (auto signal : watchedSignals)
        setHandler (signal, SIG_DFL);

    signalPipeWriteFd.store (-1);
    juce::LinuxEventLoop::unregisterFdCallback (readFd);
    ::close (readFd);
    ::close (writeFd);
}

void QuitSignalWatcher::drainPipe()
{
    char bytes[64];
    bool requested = false;

    while (::read (readFd, bytes, sizeof (bytes)) > 0)
        requested = true;

    // Several signals in a row make one request; the callback may run the
    // message loop, so it comes after the pipe is empty.
    if (requested && callback != nullptr)
        callback();
}
} // namespace cmn
