#include "platform/WakeUpSignal.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace cmn
{
WakeUpSignal::WakeUpSignal()
{
    // Without its semaphore a waiter could never be woken; better to stop here.
    if (sem_init (&semaphore, 0, 0) != 0)
    {
        std::perror ("WakeUpSignal: sem_init");
        std::abort();
    }
}

WakeUpSignal::~WakeUpSignal()
{
    sem_destroy (&semaphore);
}

void WakeUpSignal::signal() noexcept
{
    if (! pending.exchange (true, std::memory_order_acq_rel))
        sem_post (&semaphore);
}

bool WakeUpSignal::wait (int timeoutMilliseconds) noexcept
{
    if (! sleep (timeoutMilliseconds))
        return false;

    // Taken back only now: a signal given from here on posts again, and one given
    // before finds what it signalled for when the waiter looks.
    pending.exchange (false, std::memory_order_acq_rel);
    return true;
}

bool WakeUpSignal::sleep (int timeoutMilliseconds) noexcept
{
    if (timeoutMilliseconds < 0)
    {
        while (sem_wait (&semaphore) != 0)
            if (errno != EINTR)
                return false;

        return true;
    }

    timespec deadline {};
    clock_gettime (CLOCK_MONOTONIC, &deadline);

    const auto nanoseconds = (long long) deadline.tv_nsec + (long long) timeoutMilliseconds * 1000000LL;
    deadline.tv_sec += (time_t) (nanoseconds / 1000000000LL);
    deadline.tv_nsec = (long) (nanoseconds % 1000000000LL);

    while (sem_clockwait (&semaphore, CLOCK_MONOTONIC, &deadline) != 0)
        if (errno != EINTR)
            return false;

    return true;
}
} // namespace cmn
