#include "platform/WakeUpSignal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
TEST (WakeUpSignal, SignalsBeforeAWaitCountAsOne)
{
    cmn::WakeUpSignal wakeUp;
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
    cmn::WakeUpSignal wakeUp;
    std::atomic<bool> woken { false };

    // A time-out far longer than any test run: only the signal can end the wait.
    std::thread waiter ([&] { woken = wakeUp.wait (24 * 60 * 60 * 1000); });
    wakeUp.signal();
    waiter.join();

    EXPECT_TRUE (woken.load());
}

TEST (WakeUpSignal, ANegativeTimeOutWaitsUntilSignalled)
{
    cmn::WakeUpSignal wakeUp;
    std::atomic<bool> waiting { false };
    bool woken = false;

    std::thread waiter ([&]
    {
        waiting = true;
        woken = wakeUp.wait (-1);
    });

    while (! waiting)
        std::this_thread::yield();

    wakeUp.signal();
    waiter.join();
    EXPECT_TRUE (woken);
}

TEST (WakeUpSignal, AWaitThatEndsSeesWhatWasDoneBeforeTheSignal)
{
    // Nothing but the signal orders the two threads: the thread checker reports the
    // payload as a race unless the signal itself carries the order.
    cmn::WakeUpSignal wakeUp;
    int payload = 0;

    std::thread signaller ([&]
    {
        payload = 42;
        wakeUp.signal();
    });

    ASSERT_TRUE (wakeUp.wait (24 * 60 * 60 * 1000));
    EXPECT_EQ (payload, 42);
    signaller.join();
}
} // namespace
