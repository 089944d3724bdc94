#include "platform/jack/JackWorker.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <future>
#include <vector>

namespace
{
using kestrelon::test::pollUntil;

/** A job that waits until the test lets it go. */
struct Gate
{
    std::promise<void> opened;
    std::shared_future<void> wait = opened.get_future().share();

    void open() { opened.set_value(); }
};

TEST (JackWorker, RunsWhatItIsGivenInOrderAndAnswersCalls)
{
    cmn::JackWorker worker;
    std::vector<int> order;

    for (int i = 0; i < 3; ++i)
        worker.post ([&order, i] { order.push_back (i); });

    const auto answer = worker.call<int> ([&order] { order.push_back (3); return 42; }, {}, 60000);

    ASSERT_TRUE (answer.has_value());
    EXPECT_EQ (*answer, 42);
    EXPECT_EQ (order, (std::vector<int> { 0, 1, 2, 3 }));
}

// A server that does not answer in time: the caller gives up, the next caller does not
// wait again while the work still runs, and what comes too late is cleaned up.
TEST (JackWorker, GivesUpOnWorkThatTakesTooLongAndCleansUpItsLateResult)
{
    cmn::JackWorker worker;
    Gate gate;
    std::atomic<int> cleanedUp { 0 };
    std::atomic<bool> secondRan { false };

    const auto first = worker.call<int> ([wait = gate.wait] { wait.wait(); return 7; },
                                         [&cleanedUp] (int&& late) { cleanedUp = late; }, 50);
    EXPECT_FALSE (first.has_value());
    EXPECT_TRUE (worker.isHeldUp());

    const auto second = worker.call<int> ([&secondRan] { secondRan = true; return 8; }, {}, 60000);
    EXPECT_FALSE (second.has_value());

    gate.open();
    EXPECT_TRUE (pollUntil ([&] { return cleanedUp.load() == 7; }, 60000));
    EXPECT_TRUE (pollUntil ([&] { return ! worker.isHeldUp(); }, 60000));
    EXPECT_FALSE (secondRan.load()) << "work given while held up was run";

    const auto third = worker.call<int> ([] { return 9; }, {}, 60000);
    ASSERT_TRUE (third.has_value());
    EXPECT_EQ (*third, 9);
}

// Work that has run longer than a call would wait (a closing stuck in the library) makes
// every call fail at once, until it ends.
TEST (JackWorker, WorkThatRunsLongerThanACallWouldWaitFailsCallsAtOnce)
{
    cmn::JackWorker worker;
    Gate gate;
    std::atomic<bool> ran { false };

    worker.post ([wait = gate.wait] { wait.wait(); });
    ASSERT_TRUE (pollUntil ([&] { return worker.isHeldUp (1); }, 60000));

    EXPECT_FALSE (worker.call<bool> ([&ran] { return ran = true; }, {}, 1).has_value());

    gate.open();
    const auto after = worker.call<bool> ([] { return true; }, {}, 60000);
    EXPECT_TRUE (after.has_value());
    EXPECT_FALSE (ran.load()) << "a call that failed at once was run";
}

// Going away while its thread is stuck, the worker leaves the thread and its work behind
// instead of waiting for ever; the work still runs to its end.
TEST (JackWorker, GoingAwayLeavesAStuckThreadBehind)
{
    auto gate = std::make_shared<Gate>();
    auto finished = std::make_shared<std::atomic<bool>> (false);

    {
        cmn::JackWorker worker (20);
        worker.post ([gate, finished] { gate->wait.wait(); *finished = true; });
    }

    EXPECT_FALSE (finished->load());
    gate->open();
    EXPECT_TRUE (pollUntil ([&] { return finished->load(); }, 60000));
}

TEST (JackWorker, RepeatsAJobWhileIdleUntilItIsStopped)
{
    cmn::JackWorker worker;
    std::atomic<int> runs { 0 };

    worker.setRepeatingJob ([&runs] { ++runs; }, 1);
    ASSERT_TRUE (pollUntil ([&] { return runs.load() >= 3; }, 60000));

    worker.setRepeatingJob ({}, 0);
    ASSERT_TRUE (worker.call<bool> ([] { return true; }, {}, 60000).has_value());
    const auto stoppedAt = runs.load();

    ASSERT_TRUE (worker.call<bool> ([] { return true; }, {}, 60000).has_value());
    EXPECT_EQ (runs.load(), stoppedAt);
}
} // namespace
