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
        timedOut,       ///< no reply within the time-out
        brokenOff,      ///< a reply began, but its transfer broke off
        cancelled       ///< cancel() came first
    };

    /** Connects and follows up to maxRedirects redirects. True when a reply arrived
        (of any status); the status is then getStatusCode(), otherwise getFailure()
        tells why. */
    bool open (const juce::String& address, int connectionTimeoutMs, int maxRedirects);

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
        brokenOff   ///< ended on an error or short of its announced length
    };

    /** Reads the whole body, as it is, when it is at most maxBytes long; never reads
        more than maxBytes + 1 bytes of it. */
    Body readAll (juce::MemoryBlock& body, int maxBytes);

    void close();

    /** Ends the request for good; safe from any thread. */
    void cancel();
    bool isCancelled() const noexcept                   { return cancelled.load(); }

private:
    bool connect (const juce::String& address, int connectionTimeoutMs);
    void setStream (std::unique_ptr<juce::WebInputStream> newStream);

    juce::CriticalSection streamLock;
    std::unique_ptr<juce::WebInputStream> stream;
    std::atomic<bool> cancelled { false };
    int statusCode = -1;
    Failure failure = Failure::none;
    juce::int64 bytesRead = 0;

    JUCE_DECLARE_NON_COPYABLE (SafeWebRequest)
};
} // namespace cmn
