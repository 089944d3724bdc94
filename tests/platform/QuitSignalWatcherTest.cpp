/*
 * Raises each of SIGTERM, SIGINT and SIGHUP under a cmn::QuitSignalWatcher. It checks that the
 * callback runs once and on the message thread, and that destroying the watcher puts the signal's
 * default action back.
 */
#include "platform/QuitSignalWatcher.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <csignal>

namespace
{
class QuitSignalWatcherSignal : public ::testing::TestWithParam<int> {};

TEST_P (QuitSignalWatcherSignal, BecomesOneQuitRequestOnTheMessageThread)
{
    int requests = 0;
    bool onMessageThread = false;

    {
        cmn::QuitSignalWatcher watcher ([&]
        {
            ++requests;
            onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        });
        ASSERT_TRUE (watcher.isWatching());

        // Two in a row before the loop runs make one request.
        ::raise (GetParam());
        ::raise (GetParam());
        EXPECT_TRUE (kestrelon::test::runMessageLoopUntil ([&] { return requests > 0; }));
        // Keeps the loop running a little after the first request, so that a second, late request
        // would still be counted before the watcher goes.
        kestrelon::test::runMessageLoopFor (20);
    }

    EXPECT_EQ (requests, 1);
    EXPECT_TRUE (onMessageThread);

    // Gone with the watcher: the default action is back.
    struct sigaction current {};
    ::sigaction (GetParam(), nullptr, &current);
    EXPECT_EQ (current.sa_handler, SIG_DFL);
}

INSTANTIATE_TEST_SUITE_P (Signals, QuitSignalWatcherSignal, ::testing::Values (SIGTERM, SIGINT, SIGHUP));
} // namespace
