/*
 * Runs the version checker against a loopback HTTP server, so its worker thread and the message
 * thread meet over real requests. SetUp answers a probe path and points the maker-site probe
 * variable at it, and the checker is built with the server's document address. runCheck starts a
 * check and spins the message loop until the listener has been called once more and no check is in
 * progress, for at most 20 seconds. The tests then read the checker's results on the message
 * thread.
 */
#include "support/LoopbackHttpServer.h"
#include "support/MessageLoop.h"
#include "support/ScopedEnvironment.h"

#include "update/MakerSite.h"
#include "update/PluginLatestVersionChecker.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
using namespace kestrelon::test;
using cmn::PluginLatestVersionChecker;

constexpr const char* documentPath = "/Vexmora-Kestrelon.json";

// The tests compare this count before and after a check, to tell a new result from an old one.
struct CountingListener  : PluginLatestVersionChecker::Listener
{
    void versionCheckFinished (PluginLatestVersionChecker&) override    { ++calls; }
    int calls = 0;
};

/** A checker whose probe and document both come from a loopback server. The worker
    thread writes what the message thread reads; under ThreadSanitizer this shows
    that the hand-over is clean. */
class CheckerThreads  : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.setReply ("/probe", LoopbackHttpServer::Reply::text ("fine"));
        // Held in an optional so a test can replace the probe address with a different one.
        probes.emplace (cmn::MakerSite::probeSitesVariable, server.url ("/probe").toStdString());
    }

    bool runCheck()
    {
        const auto before = listener.calls;
        checker->addListenerAndStart (&listener);
        // Both conditions are needed: the listener count tells that this check ended, and the
        // in-progress flag that the checker has finished with it.
        return runMessageLoopUntil ([&] { return listener.calls > before && ! checker->isCheckInProgress(); }, 20000);
    }

    ScopedNoProxy noProxy;
    LoopbackHttpServer server;
    std::optional<ScopedEnvironmentVariable> probes;
    CountingListener listener;
    // Members are destroyed in reverse order, so the checker goes before the listener, the server
    // and the environment settings it uses.
    std::unique_ptr<PluginLatestVersionChecker> checker = std::make_unique<PluginLatestVersionChecker> (server.url (documentPath));
};

TEST_F (CheckerThreads, ResultsOfSuccessiveChecksReachTheMessageThread)
{
    server.setReply (documentPath, LoopbackHttpServer::Reply::text (
        R"({ "Linux": { "version": "1.0.1", "url": "https://a.example/k.run", "notes": "n", "size": 7 } })"));

    ASSERT_TRUE (runCheck());
    EXPECT_TRUE (checker->isDone());
    EXPECT_TRUE (checker->isNewVersionAvailable());
    EXPECT_EQ (checker->getStatusCode(), 200);
    EXPECT_EQ (checker->getDownloadSize(), 7);

    server.setReply (documentPath, LoopbackHttpServer::Reply::text ("gone", 404));
    ASSERT_TRUE (runCheck());
    EXPECT_TRUE (checker->isDone());
    EXPECT_FALSE (checker->isNewVersionAvailable());
    EXPECT_EQ (checker->getStatusCode(), 404);
    EXPECT_EQ (listener.calls, 2);
}

TEST_F (CheckerThreads, AFailedProbeIsTheOutcome)
{
    // Resetting first restores the old value before the new one is set, rather than after.
    probes.reset();
    probes.emplace (cmn::MakerSite::probeSitesVariable, LoopbackHttpServer::refusingUrl().toStdString());

    ASSERT_TRUE (runCheck());
    EXPECT_TRUE (checker->wasInternetUnavailable());
    EXPECT_FALSE (checker->isDone());
    // The document is never requested when the probe fails.
    EXPECT_EQ (server.getRequestCount (documentPath), 0);
}

TEST_F (CheckerThreads, DeletingTheCheckerMidRequestTellsNoOne)
{
    // A 20000-byte reply sent in chunks 200 ms apart keeps the request running while the checker
    // is deleted.
    auto slow = LoopbackHttpServer::Reply::text (juce::String::repeatedString ("x", 20000));
    slow.chunkDelayMs = 200;
    server.setReply (documentPath, slow);

    checker->addListenerAndStart (&listener);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return server.getRequestCount (documentPath) == 1; }, 20000));

    checker.reset();   // ends the thread and stops the timer before it returns
    // Delivers anything that was posted before the deletion; a count of zero shows that none of it
    // reached the listener.
    runPostedMessages();
    EXPECT_EQ (listener.calls, 0);
}
} // namespace
