#include "analysis/WakeUpSignal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
TEST (WakeUpSignal, SignalsBeforeAWaitCountAsOne)
{
    WakeUpSignal wakeUp;
    EXPECT_FALSE (wakeUp.wait (0));

    wakeUp.signal();
    wakeUp.signal();
    EXPECT_TRUE (wakeUp.wait (0));
    EXPECT_FALSE (wakeUp.wait (0));

    // Once woken, the next signal wakes again.
    wakeUp.signal();
    EXPECT_TRUE (wakeUp.wait (0));
}

TEST (WakeUpSignal, ASignalFromAnotherThreadEndsAWait)
{
    WakeUpSignal wakeUp;
    std::atomic<bool> woken { false };

    // A time-out far longer than any test run: only the signal can end the wait.
    std::thread waiter ([&] { woken = wakeUp.wait (24 * 60 * 60 * 1000); });
    wakeUp.signal();
    waiter.join();

    EXPECT_TRUE (woken.load());
}
} // namespace
