#include "LoopbackWebServer.h"

#include <memory>

namespace kestrelon::e2e
{
namespace
{
// run() waits at most this long before checking threadShouldExit(), so stopping the thread is
// noticed within about 50 ms.
constexpr int pollMs = 50;
constexpr int readTimeoutMs = 5000;
constexpr int maxRequestBytes = 16384;

/** The request's head, up to its blank line; empty when it does not come in time. */
juce::String readRequestHead (juce::StreamingSocket& connection)
{
    juce::MemoryBlock head;
    char buffer[1024];

    // A head that has no blank line within 16384 bytes yields an empty string.
    while (head.getSize() < (size_t) maxRequestBytes)
    {
        if (connection.waitUntilReady (true, readTimeoutMs) != 1)
            return {};

        const auto got = connection.read (buffer, (int) sizeof (buffer), false);

        if (got <= 0)
            return {};

        head.append (buffer, (size_t) got);
        // The whole head is searched again after each read, since "\r\n\r\n" may be split across
        // two reads.
        const auto text = head.toString();

        if (text.contains ("\r\n\r\n"))
            return text;
    }

    return {};
}
} // namespace

LoopbackWebServer::LoopbackWebServer (ReplyFunction replyFunction)
    : juce::Thread ("LoopbackWebServer"), reply (std::move (replyFunction))
{
    // Port 0 lets the system choose a free port. If binding fails, port stays 0, isListening() is
    // false and no thread runs.
    if (listener.createListener (0, "127.0.0.1"))
    {
        port = listener.getBoundPort();
        startThread();
    }
}

LoopbackWebServer::~LoopbackWebServer()
{
    stopThread (10000);
    listener.close();
}

juce::String LoopbackWebServer::getAddress() const
{
    return "http://127.0.0.1:" + juce::String (port) + "/";
}

juce::StringArray LoopbackWebServer::getRequestedPaths() const
{
    const juce::ScopedLock sl (lock);
    return requestedPaths;
}

void LoopbackWebServer::run()
{
    while (! threadShouldExit())
    {
        if (listener.waitUntilReady (true, pollMs) != 1)
            continue;

        if (std::unique_ptr<juce::StreamingSocket> connection { listener.waitForNextConnection() })
            answer (*connection);
    }
}

void LoopbackWebServer::answer (juce::StreamingSocket& connection)
{
    const auto head = readRequestHead (connection);
    const auto requestLine = head.upToFirstOccurrenceOf ("\r\n", false, false);
    // The path is the text between the first two spaces: "GET /a?b HTTP/1.1" gives "/a?b". An
    // empty head gives an empty path, which is still recorded and answered.
    const auto path = requestLine.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false);

    {
        const juce::ScopedLock sl (lock);
        requestedPaths.add (path);
    }

    const auto r = reply (path);
    const auto body = r.body.toStdString();
    // Content-Length counts the UTF-8 bytes of the body. Any status other than 200 is labelled
    // "Error".
    const auto response = ("HTTP/1.1 " + juce::String (r.status) + (r.status == 200 ? " OK" : " Error") + "\r\n"
                           + "Content-Type: " + r.contentType + "\r\n"
                           + "Content-Length: " + juce::String ((int) body.size()) + "\r\n"
                           + "Connection: close\r\n\r\n").toStdString() + body;

    connection.write (response.data(), (int) response.size());
}
} // namespace kestrelon::e2e
