/*
 * Exercises cmn::SafeWebRequest in two stages. It first checks the static address filter and the
 * refusal reasons it reports, then makes real requests against a LoopbackHttpServer. The fixture
 * owns one request object that is reopened within each test, and getFailure is read after each
 * failed open. The loopback tests cover redirect following, the body size limit, a body cut off
 * mid-transfer, the kinds of failed open, and cancelling from another thread, which also ends
 * every later open.
 */
#include "support/LoopbackHttpServer.h"
#include "update/SafeWebRequest.h"
#include "support/ScopedEnvironment.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using cmn::SafeWebRequest;
using kestrelon::test::LoopbackHttpServer;

TEST (SafeWebRequest, OnlyHttpsOrLoopbackHttpIsPermitted)
{
    struct Case { const char* address; bool permitted; };

    const Case cases[] {
        { "https://www.vexmora.example/Vexmora-Kestrelon.json", true },
        { "HTTPS://Example.COM/a", true },
        { "http://127.0.0.1:8000/a", true },
        { "http://[::1]:8000/a", true },
        { "http://localhost/a", true },
        { "http://LOCALHOST:1/", true },
        { "http://www.vexmora.example/a", false },
        { "http://127.0.0.1.vexmora.example/a", false },
        { "http://localhost@vexmora.example/a", false },
        { "http://127.0.0.2/a", false },
        { "http://evil.example\\@127.0.0.1/a", false },
        { "https://user@example.com/a", false },
        { "https://example.com/a@b", true },
        { "ftp://127.0.0.1/installer.exe", false },
        { "file:///tmp/installer.exe", false },
        { "/tmp/installer.exe", false },
        { "javascript:alert(1)", false },
        { "https://", false },
        { "https://exa mple.com/", false },
        { "https://example.com/\n", false },
        { "", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (SafeWebRequest::isPermittedAddress (c.address), c.permitted) << c.address;
}

TEST (SafeWebRequest, ARefusedAddressIsToldWhy)
{
    struct Case { const char* address; const char* reason; };

    // An empty reason means the address is permitted; http and ftp share one message, so any
    // non-https scheme is told the same way.
    const Case cases[] {
        { "https://www.vexmora.example/k.deb", "" },
        { "http://www.vexmora.example/k.deb", "Only https addresses are fetched." },
        { "ftp://127.0.0.1/k.deb", "Only https addresses are fetched." },
        { "https://user@example.com/k.deb", "An address with a user name is not fetched." },
        { "https://exa mple.com/k.deb", "An address with blanks, control characters, backslashes or characters outside ASCII is not fetched." },
    };

    for (const auto& c : cases)
        EXPECT_EQ (SafeWebRequest::describeRefusal (c.address), c.reason) << c.address;
}

class SafeWebRequestOnLoopback  : public ::testing::Test
{
protected:
    kestrelon::test::ScopedNoProxy noProxy;
    LoopbackHttpServer server;
    // One request object serves every open in a test, so each failure read below belongs to the
    // most recent open.
    SafeWebRequest request;
};

TEST_F (SafeWebRequestOnLoopback, RedirectsAreFollowedOnlyToPermittedAddresses)
{
    server.setReply ("/doc", LoopbackHttpServer::Reply::text ("hello"));
    server.setReply ("/relative", LoopbackHttpServer::Reply::redirect ("/doc"));
    server.setReply ("/downgrade", LoopbackHttpServer::Reply::redirect ("http://www.vexmora.example/doc"));
    server.setReply ("/to-file", LoopbackHttpServer::Reply::redirect ("file:///etc/passwd"));

    // The third argument is the number of redirects allowed; with 5 the relative redirect from
    // /relative to /doc is followed, and the final 200 reply is what is read.
    ASSERT_TRUE (request.open (server.url ("/relative"), 5000, 5));
    EXPECT_EQ (request.getStatusCode(), 200);
    juce::MemoryBlock body;
    EXPECT_EQ (request.readAll (body, 100), SafeWebRequest::Body::complete);
    EXPECT_EQ (body.toString(), "hello");

    // Every hop is checked, not only the first: a redirect to plain http on another host, or to a
    // file: address, makes open fail as notPermitted although the starting address was permitted.
    EXPECT_FALSE (request.open (server.url ("/downgrade"), 5000, 5));
    EXPECT_EQ (request.getFailure(), SafeWebRequest::Failure::notPermitted);
    EXPECT_FALSE (request.open (server.url ("/to-file"), 5000, 5));
    EXPECT_EQ (request.getFailure(), SafeWebRequest::Failure::notPermitted);

    // With no redirect left, the redirect itself is the reply.
    ASSERT_TRUE (request.open (server.url ("/relative"), 5000, 0));
    EXPECT_EQ (request.getStatusCode(), 302);
}

TEST_F (SafeWebRequestOnLoopback, ABodyOverTheLimitIsRefusedWithoutReadingItAll)
{
    // 70000 bytes against a 65536-byte limit; /fits is exactly 65536 bytes and completes, so a
    // body equal to the limit is accepted.
    const juce::String big = juce::String::repeatedString ("x", 70000);
    server.setReply ("/announced", LoopbackHttpServer::Reply::text (big));
    auto unannounced = LoopbackHttpServer::Reply::text (big);
    // With no announced length the limit cannot be judged up front, so it has to be hit while
    // reading; both paths must end the same way.
    unannounced.announcedLength = -1;
    server.setReply ("/unannounced", unannounced);
    server.setReply ("/fits", LoopbackHttpServer::Reply::text (big.substring (0, 65536)));

    for (const auto* path : { "/announced", "/unannounced" })
    {
        juce::MemoryBlock body;
        ASSERT_TRUE (request.open (server.url (path), 5000, 0)) << path;
        EXPECT_EQ (request.readAll (body, 65536), SafeWebRequest::Body::tooLong) << path;
        // tooLong leaves the output block empty: no partial body is handed back.
        EXPECT_EQ (body.getSize(), 0u) << path;
    }

    juce::MemoryBlock body;
    ASSERT_TRUE (request.open (server.url ("/fits"), 5000, 0));
    EXPECT_EQ (request.readAll (body, 65536), SafeWebRequest::Body::complete);
    EXPECT_EQ (body.getSize(), 65536u);
}

TEST_F (SafeWebRequestOnLoopback, ACutOffBodyIsAnError)
{
    auto reply = LoopbackHttpServer::Reply::text (juce::String::repeatedString ("y", 5000));
    // The server stops after 1000 of the 5000 body bytes and drops the connection.
    reply.stopAfterBytes = 1000;
    server.setReply ("/cut", reply);

    // Whether the cut shows while connecting or while reading, no body comes out.
    juce::MemoryBlock body;

    if (request.open (server.url ("/cut"), 5000, 0))
        EXPECT_EQ (request.readAll (body, 65536), SafeWebRequest::Body::brokenOff);
    else
        EXPECT_EQ (request.getFailure(), SafeWebRequest::Failure::brokenOff);

    EXPECT_EQ (body.getSize(), 0u);
}

TEST_F (SafeWebRequestOnLoopback, AFailedOpenTellsWhy)
{
    auto silent = LoopbackHttpServer::Reply::text ("late");
    silent.headerDelayMs = 60000;   // far beyond the time-out
    server.setReply ("/silent", silent);

    struct Case { juce::String address; SafeWebRequest::Failure failure; };

    // noConnection for a port where nothing listens, timedOut for headers held back far beyond the
    // 1000 ms time-out given to open, and notPermitted for plain http to a host that is not
    // loopback.
    const Case cases[] {
        { LoopbackHttpServer::refusingUrl(), SafeWebRequest::Failure::noConnection },
        { server.url ("/silent"), SafeWebRequest::Failure::timedOut },
        { "http://www.vexmora.example/", SafeWebRequest::Failure::notPermitted },
    };

    for (const auto& c : cases)
    {
        EXPECT_FALSE (request.open (c.address, 1000, 0)) << c.address;
        EXPECT_EQ (request.getFailure(), c.failure) << c.address;
    }
}

TEST_F (SafeWebRequestOnLoopback, CancelFromAnotherThreadEndsAReadAndEveryLaterOpen)
{
    auto reply = LoopbackHttpServer::Reply::text (juce::String::repeatedString ("z", 200 * 1024));
    reply.chunkDelayMs = 50;   // the whole body would take about 10 seconds
    server.setReply ("/slow", reply);
    server.setReply ("/doc", LoopbackHttpServer::Reply::text ("hello"));

    ASSERT_TRUE (request.open (server.url ("/slow"), 5000, 0));

    // Cancels about 300 ms into a transfer of about ten seconds, while the main thread is blocked
    // in read.
    std::thread canceller ([this]
    {
        juce::Thread::sleep (300);
        request.cancel();
    });

    char buffer[4096];
    juce::int64 total = 0;

    // read returns zero or less once cancelled; the loop keeps only what arrived before.
    for (int n; (n = request.read (buffer, (int) sizeof (buffer))) > 0;)
        total += n;

    canceller.join();
    // Less than the whole body shows that cancel cut the read short instead of waiting it out.
    EXPECT_LT (total, 200 * 1024);
    EXPECT_TRUE (request.endedWithError());
    // Cancel is lasting: the next open fails as cancelled, and the server never receives a request
    // for /doc.
    EXPECT_FALSE (request.open (server.url ("/doc"), 5000, 0));
    EXPECT_EQ (request.getFailure(), SafeWebRequest::Failure::cancelled);
    EXPECT_EQ (server.getRequestCount ("/doc"), 0);
}
} // namespace
