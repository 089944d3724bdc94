#pragma once

#include <functional>
#include <optional>
#include <string>

namespace kestrelon::test
{
/** Runs the function in a child process of its own (a fork of this one) and returns
    what it returned, or nothing when the child did not finish within the time-out
    (it is then killed) or ended in any other way.

    For code that, when broken, would block for ever or take memory without end: a
    regression then fails the test instead of hanging it or the machine. The child
    runs only the function, then leaves at once (no clean-up of this process's
    state), so the function must not need the message thread or other threads. */
std::optional<std::string> runInChildProcess (const std::function<std::string()>& function,
                                              int timeoutMilliseconds = 30000);
} // namespace kestrelon::test
