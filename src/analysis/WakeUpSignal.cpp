#include "analysis/WakeUpSignal.h"

#include <algorithm>
#include <cerrno>
#include <ctime>

WakeUpSignal::WakeUpSignal() noexcept
{
    sem_init (&semaphore, 0, 0);
}

WakeUpSignal::~WakeUpSignal()
{
    sem_destroy (&semaphore);
}

void WakeUpSignal::signal() noexcept
{
    if (! pending.exchange (true))
        sem_post (&semaphore);
}

bool WakeUpSignal::wait (int timeoutMilliseconds) noexcept
{
    timespec deadline {};
    clock_gettime (CLOCK_MONOTONIC, &deadline);

    const auto nanoseconds = (long long) deadline.tv_nsec + (long long) std::max (0, timeoutMilliseconds) * 1000000LL;
    deadline.tv_sec += (time_t) (nanoseconds / 1000000000LL);
    deadline.tv_nsec = (long) (nanoseconds % 1000000000LL);

    for (;;)
    {
        if (sem_clockwait (&semaphore, CLOCK_MONOTONIC, &deadline) == 0)
        {
            // Cleared only now: a signal given from here on posts again, and one given
            // before finds what it signalled for when the waiter looks.
            pending = false;
            return true;
        }

        if (errno != EINTR)
            return false;
    }
}
