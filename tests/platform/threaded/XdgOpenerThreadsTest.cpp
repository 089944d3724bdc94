#include "platform/XdgOpener.h"

#include "support/FakeXdgOpen.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

namespace
{
using namespace kestrelon::test;

// The fakes end at once; the opener answers as soon as they do.
constexpr int patientWaitMs = 60000;

// The downloader waits for the answer on its own thread while the player opens a
// folder from the menu, which answers on the message thread.
TEST (XdgOpenerThreads, AWaitingOpenOnAWorkerBesideOpensInTheBackground)
{
    FakeXdgOpen fake;
    ASSERT_TRUE (fake.install ("[ \"$1\" = /fails ] && exit 3\nexit 0"));
    cmn::XdgOpener opener (patientWaitMs);

    std::atomic<int> workerOpened { 0 }, workerFailed { 0 };
    std::thread worker ([&]
    {
        for (int i = 0; i < 4; ++i)
        {
            ++(opener.open ("/opens") ? workerOpened : workerFailed);
            ++(opener.open ("/fails") ? workerOpened : workerFailed);
        }
    });

    int answers = 0, backgroundFailed = 0;

    for (int i = 0; i < 4; ++i)
        opener.openInBackground (i % 2 == 0 ? "/opens" : "/fails", [&] (const juce::Result& result)
        {
            ++answers;
            backgroundFailed += result.failed() ? 1 : 0;
        });

    EXPECT_TRUE (runMessageLoopUntil ([&] { return answers == 4; }, patientWaitMs));
    worker.join();

    EXPECT_EQ (workerOpened.load(), 4);
    EXPECT_EQ (workerFailed.load(), 4);
    EXPECT_EQ (backgroundFailed, 2);
    EXPECT_EQ (FakeXdgOpen::countChildProcesses(), 0);
}
} // namespace
