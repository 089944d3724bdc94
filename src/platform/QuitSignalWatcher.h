#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace cmn
{
/**
    Turns the system's requests to end the program (SIGTERM from a session
    manager or `kill`, SIGINT from Ctrl+C, SIGHUP when the terminal goes) into a
    call on the message thread, so the program can quit as it would when the
    window system asks: state stored, settings saved.

    The signal handler only writes a byte into a pipe that the message loop
    watches. One watcher at a time; it restores the default handlers when it goes.
*/
class QuitSignalWatcher
{
public:
    explicit QuitSignalWatcher (std::function<void()> onQuitRequested);
    ~QuitSignalWatcher();

    /** From now on signals still reach the watcher, so they no longer end the
        program, but make no request: for the time the program is saving on its way out. */
    void ignoreRequests() noexcept      { callback = nullptr; }

    /** True when the pipe and the handlers were set up. */
    bool isWatching() const noexcept    { return readFd >= 0; }

private:
    void drainPipe();

    std::function<void()> callback;
    int readFd = -1;
    int writeFd = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuitSignalWatcher)
};
} // namespace cmn
