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

    /** Connects and follows up to maxRedirects redirects. True when a reply arrived
        (of any status); the status is then getStatusCode(). */
    bool open (const juce::String& address, int connectionTimeoutMs, int maxRedirects);

    /** The status of the last reply, -1 before one. */
    int getStatusCode() const noexcept                  { return statusCode; }

    /** The length the server announced, -1 when it gave none. */
    juce::int64 getAnnouncedLength() const;

    /** Up to maxBytes of the body; 0 at its end or on failure. */
    int read (void* destination, int maxBytes);

    /** True when the body ended on a transfer error or a cut-off connection, rather
        than at its end. */
    bool endedWithError() const;

    /** Reads the whole body as text when it is at most maxBytes long; false (having
        read no more than maxBytes + 1 bytes) when it is longer, or on an error. */
    bool readAllAsText (juce::String& text, int maxBytes);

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
    juce::int64 bytesRead = 0;

    JUCE_DECLARE_NON_COPYABLE (SafeWebRequest)
};
} // namespace cmn
