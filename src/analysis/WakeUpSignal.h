#pragma once

#include <atomic>

#include <semaphore.h>

/** Wakes one waiting thread without taking a lock, so that a real-time thread can
    signal it: an auto-reset event built on a POSIX semaphore.

    signal() posts the semaphore only when no wake-up is pending yet (an atomic flag,
    cleared when the waiter wakes), so signals that come before the waiter runs count
    as one. A post is an atomic increment and, only when the waiter sleeps, a futex
    wake; it never waits for another thread. wait() sleeps on the monotonic clock, so a
    change of the wall clock neither stretches nor cuts its time-out.

    One waiting thread; any number of signalling threads.
*/
class WakeUpSignal
{
public:
    WakeUpSignal() noexcept;
    ~WakeUpSignal();

    /** Wakes the waiter, or the next wait if none is waiting now. Never waits. */
    void signal() noexcept;

    /** Waits until signalled or until the time-out (0 or more) has passed; returns
        whether it was signalled. A signal given since the last wake-up ends it at once. */
    bool wait (int timeoutMilliseconds) noexcept;

private:
    sem_t semaphore;
    std::atomic<bool> pending { false };

    WakeUpSignal (const WakeUpSignal&) = delete;
    WakeUpSignal& operator= (const WakeUpSignal&) = delete;
};
