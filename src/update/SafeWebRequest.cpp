/*
 * Fetches one address through juce::WebInputStream and refuses every address that
 * isPermittedAddress rejects, redirect targets included. The stream follows no redirects itself:
 * open() resolves each Location and connects again. A caller opens, reads with read() or
 * readAll(), and closes; the destructor also closes. cancel() and the Deadline thread's expire()
 * may come from other threads, and they share streamLock with setStream(). Each failure is kept as
 * a Failure kind, which describeFailure() turns into text.
 */
#include "update/SafeWebRequest.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace cmn
{
namespace
{
bool isRedirect (int status) noexcept
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

juce::String getScheme (const juce::String& address)
{
    return address.upToFirstOccurrenceOf ("://", false, false).toLowerCase();
}

/** "scheme://authority" of an absolute address. */
juce::String getOrigin (const juce::String& address)
{
    const auto afterScheme = address.indexOf ("://") + 3;
    const auto end = address.indexOfAnyOf ("/?#", afterScheme);
    return end < 0 ? address : address.substring (0, end);
}

bool hasUnsafeCharacters (const juce::String& address)
{
    for (auto p = address.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p <= ' ' || *p >= 0x7f || *p == '\\')
            return true;

    return false;
}

bool hasUserName (const juce::String& address)
{
    // Looks for "@" between "://" and the first "/", where a user name would sit before the host.
    return address.fromFirstOccurrenceOf ("://", false, false).upToFirstOccurrenceOf ("/", false, false).containsChar ('@');
}

/** The absolute address a Location header names, relative to the address asked for. */
juce::String resolveLocation (const juce::String& base, const juce::String& location)
{
    if (location.contains ("://"))
        return location;

    if (location.startsWith ("//"))
        return getScheme (base) + ":" + location;

    if (location.startsWithChar ('/'))
        return getOrigin (base) + location;

    const auto path = base.upToFirstOccurrenceOf ("?", false, false).upToFirstOccurrenceOf ("#", false, false);
    const auto origin = getOrigin (base);
    const auto directory = path.length() > origin.length() ? path.upToLastOccurrenceOf ("/", true, false)
                                                             : origin + "/";
    return directory + location;
}
} // namespace

//==============================================================================
/** Ends its request once its time is up, from a thread of its own, unless it is
    deleted first; deleting it waits for that thread. */
class SafeWebRequest::Deadline
{
public:
    Deadline (SafeWebRequest& requestToEnd, int milliseconds)
        : request (requestToEnd),
          thread ([this, milliseconds] { waitThenExpire (milliseconds); })
    {
    }

    // Sets ended under the lock, so the waiting thread either sees it or has already timed out,
    // then waits for that thread; no expire() can come after this.
    ~Deadline()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            ended = true;
        }

        condition.notify_all();
        thread.join();
    }

private:
    void waitThenExpire (int milliseconds)
    {
        std::unique_lock<std::mutex> lock (mutex);

        // wait_for returns false only when the time ran out with ended still false, the one case
        // that expires the request.
        if (! condition.wait_for (lock, std::chrono::milliseconds (milliseconds), [this] { return ended; }))
            request.expire();
    }

    SafeWebRequest& request;
    std::mutex mutex;
    std::condition_variable condition;
    bool ended = false;
    std::thread thread;   // last: it starts once the rest is set up

    JUCE_DECLARE_NON_COPYABLE (Deadline)
};

//==============================================================================
SafeWebRequest::SafeWebRequest() = default;

SafeWebRequest::~SafeWebRequest()
{
    close();
}

juce::String SafeWebRequest::getHost (const juce::String& address)
{
    const auto start = address.indexOf ("://");

    if (start <= 0)
        return {};

    auto authority = address.substring (start + 3);
    const auto end = authority.indexOfAnyOf ("/?#");

    if (end >= 0)
        authority = authority.substring (0, end);

    authority = authority.fromLastOccurrenceOf ("@", false, false);

    if (authority.startsWithChar ('['))
        return authority.substring (1).upToFirstOccurrenceOf ("]", false, false).toLowerCase();

    return authority.upToFirstOccurrenceOf (":", false, false).toLowerCase();
}

bool SafeWebRequest::isPermittedAddress (const juce::String& address)
{
    // No white space, control characters, backslashes or anything outside ASCII,
    // and no user name before the host: such an address reads differently to
    // different parsers, so the host checked here might not be the one connected to.
    if (hasUnsafeCharacters (address) || hasUserName (address))
        return false;

    const auto scheme = getScheme (address);
    const auto host = getHost (address);

    if (host.isEmpty() || ! address.contains ("://"))
        return false;

    // Any host over https; plain http only for this machine's loopback names.
    if (scheme == "https")
        return true;

    return scheme == "http" && (host == "127.0.0.1" || host == "::1" || host == "localhost");
}

juce::String SafeWebRequest::describeRefusal (const juce::String& address)
{
    if (isPermittedAddress (address))
        return {};

    if (hasUnsafeCharacters (address))
        return "An address with blanks, control characters, backslashes or characters outside ASCII is not fetched.";

    if (hasUserName (address))
        return "An address with a user name is not fetched.";

    // Also the text for an address with no host or no "://", which isPermittedAddress refuses too.
    return "Only https addresses are fetched.";
}

juce::String SafeWebRequest::describeFailure() const
{
    switch (failure)
    {
        case Failure::none:
            // A connection that succeeded but ended on another status, such as 404 or a redirect
            // beyond maxRedirects, is reported with that status.
            return statusCode == 200 ? juce::String() : "The site answered with status " + juce::String (statusCode) + ".";
        case Failure::notPermitted:
            return redirected ? "The site redirected to " + lastAddress + ". " + describeRefusal (lastAddress)
                              : describeRefusal (lastAddress);
        case Failure::timedOut:
        {
            // Rounds up: a limit of 2500 ms reads "3 seconds", and one of 1000 ms reads "1
            // second".
            const auto seconds = (timeLimitMs + 999) / 1000;
            return "The site did not answer within " + juce::String (seconds) + (seconds == 1 ? " second." : " seconds.");
        }
        case Failure::brokenOff:
            return brokenOffText;
        case Failure::noConnection:
        case Failure::cancelled:
            break;
    }

    return "The site could not be reached.";
}

bool SafeWebRequest::open (const juce::String& address, int connectionTimeoutMs, int maxRedirects, int deadlineMs)
{
    close();
    // Cleared only after close() has joined the previous deadline's thread, so a late expire()
    // from that request cannot mark this one.
    expired = false;
    openedAt = juce::Time::getMillisecondCounterHiRes();
    deadlineLength = deadlineMs;
    timeLimitMs = deadlineMs > 0 ? deadlineMs : connectionTimeoutMs;

    if (deadlineMs > 0)
        deadline = std::make_unique<Deadline> (*this, deadlineMs);

    auto current = address;

    for (int redirects = 0;; ++redirects)
    {
        redirected = redirects > 0;

        if (! connect (current, connectionTimeoutMs))
            return false;

        // With maxRedirects 5, at most six connections are made; a sixth redirect status is
        // returned as the answer.
        if (! isRedirect (statusCode) || redirects >= maxRedirects)
            return true;

        const auto location = stream->getResponseHeaders().getValue ("Location", {}).trim();

        if (location.isEmpty())
            return true;

        current = resolveLocation (current, location);
    }
}

bool SafeWebRequest::connect (const juce::String& address, int connectionTimeoutMs)
{
    setStream (nullptr);
    lastAddress = address;
    // Chosen before the checks below, so a false return from them already carries its reason:
    // cancelled, timed out, or refused.
    failure = cancelled.load() ? Failure::cancelled : expired.load() ? Failure::timedOut : Failure::notPermitted;

    if (hasEnded() || ! isPermittedAddress (address))
        return false;

    auto newStream = std::make_unique<juce::WebInputStream> (juce::URL (address), false);
    newStream->withConnectionTimeout (connectionTimeoutMs);
    // open() follows redirects instead, so each hop's address passes isPermittedAddress first.
    newStream->withNumRedirectsToFollow (0);
    auto* webStream = newStream.get();
    setStream (std::move (newStream));

    // A cancel() or a deadline that came before the stream was set has to be honoured
    // here; one that comes later cancels the stream itself.
    const auto started = juce::Time::getMillisecondCounterHiRes();

    if (hasEnded() || ! webStream->connect (nullptr) || webStream->isError())
    {
        // The transfer library tells no reason; a failure that took the whole
        // time-out is one.
        const auto waited = juce::Time::getMillisecondCounterHiRes() - started;
        // With a 10000 ms time-out, a failure without any status is a time-out after 10020 ms and
        // no connection after 300 ms.
        failure = cancelled.load()                  ? Failure::cancelled
                : isPastDeadline()                  ? Failure::timedOut
                : webStream->getStatusCode() > 0    ? Failure::brokenOff
                : waited >= connectionTimeoutMs     ? Failure::timedOut
                                                    : Failure::noConnection;
        setStream (nullptr);
        return false;
    }

    failure = Failure::none;
    statusCode = webStream->getStatusCode();
    return true;
}

void SafeWebRequest::setStream (std::unique_ptr<juce::WebInputStream> newStream)
{
    // The lock keeps expire() and cancel() away from a stream being replaced; the status and count
    // restart with each stream.
    const juce::ScopedLock lock (streamLock);
    stream = std::move (newStream);
    statusCode = -1;
    bytesRead = 0;
}

juce::int64 SafeWebRequest::getAnnouncedLength() const
{
    return stream != nullptr ? stream->getTotalLength() : -1;
}

int SafeWebRequest::read (void* destination, int maxBytes)
{
    if (stream == nullptr || hasEnded() || maxBytes <= 0)
        return 0;

    // A negative result from the stream counts as nothing read; bytesRead is what endedWithError()
    // compares with the announced length.
    const auto numRead = juce::jmax (0, stream->read (destination, maxBytes));
    bytesRead += numRead;
    return numRead;
}

bool SafeWebRequest::endedWithError() const
{
    if (stream == nullptr || hasEnded() || stream->isError())
        return true;

    const auto announced = stream->getTotalLength();
    // With 1000 bytes announced and 800 read, the transfer broke off; with no length announced
    // (-1), only the stream's error flag counts.
    return announced >= 0 && bytesRead != announced;
}

SafeWebRequest::Body SafeWebRequest::readAll (juce::MemoryBlock& body, int maxBytes)
{
    body.reset();

    // Refused before anything is read when the announced length alone is too long.
    if (getAnnouncedLength() > maxBytes)
        return Body::tooLong;

    char buffer[4096];

    for (;;)
    {
        const auto numRead = read (buffer, (int) sizeof (buffer));

        if (numRead <= 0)
            break;

        // Checked before appending: with maxBytes 10000, a body of 8192 bytes plus a 4096-byte
        // chunk is refused and emptied.
        if ((juce::int64) body.getSize() + numRead > maxBytes)
        {
            body.reset();
            return Body::tooLong;
        }

        body.append (buffer, (size_t) numRead);
    }

    // read() returns 0 both at the end and on a failure, so the end is judged here; every failed
    // reading leaves the body empty.
    if (endedWithError())
    {
        body.reset();
        failure = isPastDeadline() ? Failure::timedOut : Failure::brokenOff;
        return failure == Failure::timedOut ? Body::timedOut : Body::brokenOff;
    }

    return Body::complete;
}

void SafeWebRequest::close()
{
    // First the deadline, whose thread may be about to cancel the stream.
    deadline.reset();
    setStream (nullptr);
}

bool SafeWebRequest::isPastDeadline() const
{
    // The transfer library may give up on a slow transfer by itself just as the
    // deadline passes; that is the deadline, too.
    return expired.load()
        || (deadlineLength > 0 && juce::Time::getMillisecondCounterHiRes() - openedAt >= deadlineLength);
}

void SafeWebRequest::expire()
{
    // expired is set under the lock that setStream() takes, so connect() either sees it after
    // setting its stream or has its stream cancelled here.
    const juce::ScopedLock lock (streamLock);
    expired.store (true);

    if (stream != nullptr)
        stream->cancel();
}

void SafeWebRequest::cancel()
{
    const juce::ScopedLock lock (streamLock);
    cancelled.store (true);

    if (stream != nullptr)
        stream->cancel();
}
} // namespace cmn
