#pragma once

#include <functional>

namespace kestrelon::test
{
/** Runs the message loop on the calling (message) thread for the given time. */
void runMessageLoopFor (int milliseconds);

/** Runs the message loop until the predicate holds or the time-out passes;
    returns the predicate's last value. */
bool runMessageLoopUntil (const std::function<bool()>& predicate, int timeoutMilliseconds = 5000);

/** Runs the message loop until everything posted before this call has run (and what
    that posted in turn, as the loop drains its queue); a fatal failure after a generous
    time-out. */
void runPostedMessages();

/** Polls the predicate every millisecond without running the message loop, for tests
    that wait on threads of their own; returns the predicate's last value. */
bool pollUntil (const std::function<bool()>& predicate, int timeoutMilliseconds = 5000);
} // namespace kestrelon::test
