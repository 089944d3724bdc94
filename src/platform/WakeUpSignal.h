#pragma once

#include <atomic>

#include <semaphore.h>

namespace cmn
{
/** Wakes one waiting thread without taking a lock, so that a real-time thread can
    signal it: an auto-reset event built on a POSIX semaphore.

    signal() posts the semaphore only when no wake-up is pending yet (an atomic flag,
    taken back when the waiter wakes), so signals that come before the waiter runs
    count as one. A post is an atomic increment and, only when the waiter sleeps, a
    futex wake; it never waits for another thread. wait() sleeps on the monotonic
    clock, so a change of the wall clock neither stretches nor cuts its time-out.

    A wait that ends signalled sees everything the signalling thread did before its
    signal: the flag is set and taken back with acquire-release exchanges, so this
    holds whatever the semaphore itself promises (and whatever a thread checker sees of
    it).

    One waiting thread; any number of signalling threads.
*/
class WakeUpSignal
{
public:
    WakeUpSignal();
    ~WakeUpSignal();

    /** Wakes the waiter, or the next wait if none is waiting now. Never waits. */
    void signal() noexcept;

    /** Waits until signalled or until the time-out has passed (a negative one: until
        signalled); returns whether it was signalled. A signal given since the last
        wake-up ends it at once. */
    bool wait (int timeoutMilliseconds) noexcept;

private:
    bool sleep (int timeoutMilliseconds) noexcept;

    sem_t semaphore;
    std::atomic<bool> pending { false };

    WakeUpSignal (const WakeUpSignal&) = delete;
    WakeUpSignal& operator= (const WakeUpSignal&) = delete;
};
} // namespace cmn
