/*
 * Serves canned HTTP/1.0 replies on the loopback interface for tests. The constructor binds a port
 * the kernel picks and starts one accept thread; each accepted connection gets a thread of its
 * own, which reads the request head, counts the request and copies the reply set for its target
 * under the shared lock, then writes the header and body. A body is either a stored string sent in
 * chunks, possibly paced, or the generated pattern, which patternSha256 hashes from the same
 * generator. The destructor raises stopping and joins every thread.
 */
#include "support/LoopbackHttpServer.h"

#include <juce_cryptography/juce_cryptography.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>


namespace kestrelon::test
{
namespace
{
// Step of every wait here: the accept loop and header delays check stopping after each step, and a
// header delay rounds up to a multiple of it.
constexpr int pollIntervalMs = 50;
constexpr int requestReadTimeoutMs = 5000;

// The reason phrase only; any status not listed goes out as, for example, "HTTP/1.0 403 Status".
juce::String statusText (int status)
{
    switch (status)
    {
        case 200: return "OK";
        case 302: return "Found";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default:  return "Status";
    }
}

/** The byte of the pattern at a position: a scrambled sequence, so that a piece of
    a body lost, sent twice or moved changes its digest. */
char patternByte (juce::int64 position) noexcept
{
    // Mixes the position's bits and keeps the top byte of the product, so each byte depends only
    // on its position; position 0 gives byte 0.
    auto x = (juce::uint64) position;
    x ^= x >> 7;
    x *= 0x9e3779b97f4a7c15ull;
    return (char) (x >> 56);
}

/** The pattern as a stream, to digest it without holding it. */
class PatternStream  : public juce::InputStream
{
public:
    explicit PatternStream (juce::int64 sizeToUse) : size (sizeToUse) {}

    juce::int64 getTotalLength() override   { return size; }
    bool isExhausted() override             { return position >= size; }
    juce::int64 getPosition() override      { return position; }
    bool setPosition (juce::int64 newPosition) override { position = juce::jlimit ((juce::int64) 0, size, newPosition); return true; }

    // Returns 0 once the end is reached; for a size of 100000 and 65536-byte reads, the calls give
    // 65536, then 34464, then 0.
    int read (void* destination, int maxBytes) override
    {
        const auto n = (int) juce::jmin ((juce::int64) maxBytes, size - position);
        auto* out = static_cast<char*> (destination);

        for (int i = 0; i < n; ++i)
            out[i] = patternByte (position + i);

        position += n;
        return n;
    }

private:
    const juce::int64 size;
    juce::int64 position = 0;
};

/** The request's head up to its blank line, or what came before the time-out. */
juce::String readRequestHead (int client)
{
    juce::MemoryBlock head;
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) requestReadTimeoutMs;

    // Ends at the blank line that closes the head, at the 5000 ms deadline, or when recv reports
    // the peer closed or failed; what arrived so far is returned either way, possibly empty.
    while (juce::Time::getMillisecondCounter() < end && head.toString().indexOf ("\r\n\r\n") < 0)
    {
        pollfd p { client, POLLIN, 0 };

        if (::poll (&p, 1, pollIntervalMs) <= 0)
            continue;

        char buffer[1024];
        const auto n = ::recv (client, buffer, sizeof (buffer), 0);

        if (n <= 0)
            break;

        head.append (buffer, (size_t) n);
    }

    return head.toString();
}
} // namespace

// Only status and body are set; announcedLength stays -2, so Content-Length matches the body.
LoopbackHttpServer::Reply LoopbackHttpServer::Reply::text (const juce::String& body, int status)
{
    Reply reply;
    reply.status = status;
    reply.body = body.toStdString();
    return reply;
}

// Status stays 200 and the string body is ignored, because a patternBytes of 0 or more takes
// precedence in serve and sendBody.
LoopbackHttpServer::Reply LoopbackHttpServer::Reply::pattern (juce::int64 size)
{
    Reply reply;
    reply.patternBytes = size;
    return reply;
}

// Hashes the same generator that sendBody streams, so it matches a pattern reply's body whenever
// the full size was sent.
juce::String LoopbackHttpServer::patternSha256 (juce::int64 size)
{
    PatternStream stream (size);
    return juce::SHA256 (stream).toHexString();
}

// The body stays empty, so the reply announces Content-Length: 0.
LoopbackHttpServer::Reply LoopbackHttpServer::Reply::redirect (const juce::String& location)
{
    Reply reply;
    reply.status = 302;
    reply.headers.set ("Location", location);
    return reply;
}

LoopbackHttpServer::LoopbackHttpServer()
{
    listener = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);

    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port; getsockname reads the chosen one back.
    address.sin_port = 0;

    socklen_t length = sizeof (address);

    // On any failure port stays 0 and no accept thread starts, so url() names port 0 and the
    // destructor only closes the socket.
    if (listener < 0
        || ::bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0
        || ::listen (listener, 16) != 0
        || ::getsockname (listener, reinterpret_cast<sockaddr*> (&address), &length) != 0)
    {
        jassertfalse;
        return;
    }

    port = ntohs (address.sin_port);
    acceptThread = std::thread ([this] { acceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // Set first, so the accept loop exits within one poll step and connection threads stop sending
    // and sleeping before they are joined.
    stopping = true;

    if (acceptThread.joinable())
        acceptThread.join();

    // Safe without the lock only because the accept thread, the sole writer of this vector, has
    // already been joined.
    for (auto& t : connectionThreads)
        t.join();

    if (listener >= 0)
        ::close (listener);
}

void LoopbackHttpServer::setReply (const juce::String& path, Reply reply)
{
    const juce::ScopedLock sl (lock);
    // Replaces any earlier reply for the path; a connection already being served keeps the copy it
    // took.
    replies[path] = std::move (reply);
}

juce::String LoopbackHttpServer::url (const juce::String& path) const
{
    return "http://127.0.0.1:" + juce::String (port) + path;
}

int LoopbackHttpServer::getRequestCount (const juce::String& path) const
{
    const juce::ScopedLock sl (lock);
    // Keyed by the exact request target, query string included, so "/a?x=1" and "/a" count apart.
    const auto found = requestCounts.find (path);
    return found == requestCounts.end() ? 0 : found->second;
}

juce::String LoopbackHttpServer::refusingUrl()
{
    // Bind a port and let it go: nothing listens there afterwards.
    const int s = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Binding with port 0 takes a free port; the socket is closed without listen, so connections
    // there are refused.
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    socklen_t length = sizeof (address);
    ::bind (s, reinterpret_cast<sockaddr*> (&address), sizeof (address));
    ::getsockname (s, reinterpret_cast<sockaddr*> (&address), &length);
    ::close (s);
    return "http://127.0.0.1:" + juce::String (ntohs (address.sin_port)) + "/";
}

void LoopbackHttpServer::acceptLoop()
{
    while (! stopping)
    {
        // The poll time-out lets the loop notice stopping even when no client connects.
        pollfd p { listener, POLLIN, 0 };

        if (::poll (&p, 1, pollIntervalMs) <= 0)
            continue;

        const int client = ::accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC);

        if (client >= 0)
        {
            const juce::ScopedLock sl (lock);
            // Each thread closes its own socket after serving; threads are kept and joined only in
            // the destructor.
            connectionThreads.emplace_back ([this, client] { serve (client); ::close (client); });
        }
    }
}

bool LoopbackHttpServer::sendAll (int client, const void* data, size_t size)
{
    auto* bytes = static_cast<const char*> (data);

    while (size > 0 && ! stopping)
    {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
        // would end the test process.
        const auto n = ::send (client, bytes, size, MSG_NOSIGNAL);

        if (n <= 0)
            return false;

        bytes += n;
        size -= (size_t) n;
    }

    return size == 0;
}

void LoopbackHttpServer::serve (int client)
{
    const auto head = readRequestHead (client);
    // From "GET /latest.json HTTP/1.1" this yields "/latest.json"; an empty head yields "", which
    // is still counted.
    const auto path = head.upToFirstOccurrenceOf ("\r\n", false, false)
                          .fromFirstOccurrenceOf (" ", false, false)
                          .upToFirstOccurrenceOf (" ", false, false);
    Reply reply = Reply::text ("not found", 404);

    {
        const juce::ScopedLock sl (lock);
        ++requestCounts[path];

        // Copied under the lock so setReply may change the table while this connection sends.
        if (const auto found = replies.find (path); found != replies.end())
            reply = found->second;
    }

    // Sleeps in 50 ms steps: a headerDelayMs of 120 sleeps at 0, 50 and 100, so 150 ms in all.
    for (int waited = 0; waited < reply.headerDelayMs && ! stopping; waited += pollIntervalMs)
        juce::Thread::sleep (pollIntervalMs);

    juce::String header;
    header << "HTTP/1.0 " << reply.status << " " << statusText (reply.status) << "\r\n"
           << "Connection: close\r\n";

    const auto bodySize = reply.patternBytes >= 0 ? reply.patternBytes : (juce::int64) reply.body.size();
    // Any other value is sent as given even when it differs from what follows, so a client can see
    // a short or long body.
    const auto announced = reply.announcedLength == -2 ? bodySize : reply.announcedLength;

    if (announced >= 0)
        header << "Content-Length: " << announced << "\r\n";

    for (const auto& key : reply.headers.getAllKeys())
        header << key << ": " << reply.headers[key] << "\r\n";

    header << "\r\n";

    // A failed header write skips the body; the connection thread closes the socket.
    if (! sendAll (client, header.toRawUTF8(), header.getNumBytesAsUTF8()))
        return;

    sendBody (client, reply);
}

void LoopbackHttpServer::sendBody (int client, const Reply& reply)
{
    const auto bodySize = reply.patternBytes >= 0 ? reply.patternBytes : (juce::int64) reply.body.size();
    // For a 10000-byte body with stopAfterBytes 4000, 4000 bytes go out before the connection
    // closes.
    const auto toSend = reply.stopAfterBytes >= 0 ? juce::jmin (bodySize, reply.stopAfterBytes) : bodySize;

    if (reply.patternBytes >= 0)
    {
        PatternStream pattern (toSend);
        std::vector<char> block (64 * 1024);

        // Pattern bodies go out in 64 KiB blocks with no pacing; chunkDelayMs and the trickle rate
        // apply only to string bodies.
        while (! stopping)
        {
            const auto n = pattern.read (block.data(), (int) block.size());

            if (n <= 0 || ! sendAll (client, block.data(), (size_t) n))
                return;
        }

        return;
    }

    const auto trickleTick = 100;
    // At 500 bytes per second each chunk is 50 bytes every 100 ms; at 5, the 0 is raised to 1, so
    // 10 bytes per second actually go out.
    const auto chunkBytes = reply.trickleBytesPerSecond > 0 ? juce::jmax (1, reply.trickleBytesPerSecond * trickleTick / 1000) : 1024;
    const auto pause = reply.trickleBytesPerSecond > 0 ? trickleTick : reply.chunkDelayMs;

    for (juce::int64 sent = 0; sent < toSend && ! stopping;)
    {
        const auto chunk = (size_t) juce::jmin ((juce::int64) chunkBytes, toSend - sent);

        if (! sendAll (client, reply.body.data() + sent, chunk))
            return;

        sent += (juce::int64) chunk;

        // The pause follows every chunk, the last one included, before the connection closes.
        if (pause > 0)
            juce::Thread::sleep (pause);
    }
}
} // namespace kestrelon::test
