#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

namespace cmn
{
/** One HTTP GET at a time, for everything the update check fetches from outside.

    Only https addresses are fetched, and plain http only from the machine itself
    (127.0.0.1, ::1, localhost); any other address, another scheme among them, is
    refused before a connection is made. Redirects are followed here, not by the
    transfer library, so every address along the way passes the same test.

    A request may be given a deadline: from open() until close(), connecting, every
    redirect, the reply and its body together take no longer than that, however
    slowly a server trickles its bytes.

    open(), read() and close() belong to one worker thread; cancel() may be called
    from any thread and ends a connect or a read in progress. Once cancelled, the
    request stays cancelled: every later open() fails at once. */
class SafeWebRequest
{
public:
    SafeWebRequest();
    ~SafeWebRequest();

    /** True for an address this class would fetch. */
    static bool isPermittedAddress (const juce::String& address);

    /** The host part of an address, lower-case, without brackets around an IPv6
        address; empty when the address has no "scheme://". */
    static juce::String getHost (const juce::String& address);

    /** Why the last open() failed. */
    enum class Failure
    {
        none,           ///< a reply arrived
        notPermitted,   ///< an address this class does not fetch
        noConnection,   ///< no connection, or it failed before a reply
        timedOut,       ///< no reply within the time-out, or the deadline passed
        brokenOff,      ///< a reply began, but its transfer broke off
        cancelled       ///< cancel() came first
    };

    /** Connects and follows up to maxRedirects redirects. True when a reply arrived
        (of any status); the status is then getStatusCode(), otherwise getFailure()
        tells why. With a deadlineMs above 0 the request ends as timed out once that
        many milliseconds have passed, wherever it is then, until close(). */
    bool open (const juce::String& address, int connectionTimeoutMs, int maxRedirects, int deadlineMs = 0);

    /** Why the last open() or readAll() failed (or a reply with a status other than
        200), as a sentence for the player; empty after a reply of status 200. */
    juce::String describeFailure() const;

    /** Why this class does not fetch an address, as a sentence for the player; empty
        for an address it fetches. */
    static juce::String describeRefusal (const juce::String& address);

    /** What describeFailure() tells of a transfer that broke off. */
    static constexpr const char* brokenOffText = "The reply broke off before its end.";

    Failure getFailure() const noexcept                 { return failure; }

    /** The status of the last reply, -1 before one. */
    int getStatusCode() const noexcept                  { return statusCode; }

    /** The length the server announced, -1 when it gave none. */
    juce::int64 getAnnouncedLength() const;

    /** Up to maxBytes of the body; 0 at its end or on failure. */
    int read (void* destination, int maxBytes);

    /** True when the body ended on a transfer error or a cut-off connection, rather
        than at its end. */
    bool endedWithError() const;

    enum class Body
    {
        complete,   ///< read to its end
        tooLong,    ///< longer than the limit (announced so, or found on the way)
        brokenOff,  ///< ended on an error or short of its announced length
        timedOut    ///< the deadline passed before its end
    };

    /** Reads the whole body, as it is, when it is at most maxBytes long; never reads
        more than maxBytes + 1 bytes of it. A body that did not come whole sets
        getFailure() (brokenOff or timedOut). */
    Body readAll (juce::MemoryBlock& body, int maxBytes);

    void close();

    /** Ends the request for good; safe from any thread. */
    void cancel();
    bool isCancelled() const noexcept                   { return cancelled.load(); }

private:
    class Deadline;

    bool connect (const juce::String& address, int connectionTimeoutMs);
    void setStream (std::unique_ptr<juce::WebInputStream> newStream);
    void expire();
    bool isPastDeadline() const;
    bool hasEnded() const noexcept      { return cancelled.load() || expired.load(); }

    juce::CriticalSection streamLock;
    std::unique_ptr<juce::WebInputStream> stream;
    std::unique_ptr<Deadline> deadline;
    std::atomic<bool> cancelled { false };
    std::atomic<bool> expired { false };
    int statusCode = -1;
    Failure failure = Failure::none;
    juce::int64 bytesRead = 0;
    int timeLimitMs = 0;            ///< the deadline, or the connection time-out without one
    int deadlineLength = 0;         ///< 0: none
    double openedAt = 0;            ///< when open() began, on the millisecond counter
    juce::String lastAddress;       ///< the address connected to last, redirects followed
    bool redirected = false;        ///< lastAddress came from a redirect

    JUCE_DECLARE_NON_COPYABLE (SafeWebRequest)
};
} // namespace cmn
