#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace kestrelon::test
{
/** A small HTTP/1.0 server on 127.0.0.1 at a free port, for the update check's tests.

    Each path answers with the reply set for it (404 for any other), one connection
    at a time per thread; every connection is closed after its reply. A reply can
    announce another length than it sends, stop early, trickle its body out, or make
    a body of any size as it goes. */
class LoopbackHttpServer
{
public:
    struct Reply
    {
        int status = 200;
        std::string body;   ///< (not a MemoryBlock: copying an empty one trips UBSan in JUCE)
        juce::StringPairArray headers;          ///< extra headers, e.g. Location
        juce::int64 announcedLength = -2;       ///< -2: the body's size; -1: no Content-Length
        juce::int64 stopAfterBytes = -1;        ///< close the connection after this many body bytes
        int chunkDelayMs = 0;                   ///< pause after every 1 KiB of body
        int trickleBytesPerSecond = 0;          ///< above 0: the body goes out at this rate, a tenth every 100 ms
        int headerDelayMs = 0;                  ///< pause before anything is sent
        juce::int64 patternBytes = -1;          ///< when 0 or more: the body is this many bytes of the pattern

        static Reply text (const juce::String& body, int status = 200);
        static Reply redirect (const juce::String& location);

        /** A body of any size that is made as it is sent, never held: the pattern. */
        static Reply pattern (juce::int64 size);
    };

    /** The SHA-256, in hex, of the first `size` bytes of the pattern. */
    static juce::String patternSha256 (juce::int64 size);

    LoopbackHttpServer();
    ~LoopbackHttpServer();

    void setReply (const juce::String& path, Reply reply);

    /** "http://127.0.0.1:port" followed by the path (which starts with "/"). */
    juce::String url (const juce::String& path) const;

    int getPort() const noexcept    { return port; }

    /** How many requests have asked for the path. */
    int getRequestCount (const juce::String& path) const;

    /** An address on the loopback interface where nothing listens: connections to it
        are refused at once. */
    static juce::String refusingUrl();

private:
    void acceptLoop();
    void serve (int client);
    void sendBody (int client, const Reply& reply);
    bool sendAll (int client, const void* data, size_t size);

    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping { false };
    std::thread acceptThread;
    juce::CriticalSection lock;
    std::map<juce::String, Reply> replies;
    std::map<juce::String, int> requestCounts;
    std::vector<std::thread> connectionThreads;
};
} // namespace kestrelon::test
