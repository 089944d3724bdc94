#include "update/SafeWebRequest.h"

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
    for (auto p = address.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p <= ' ' || *p >= 0x7f || *p == '\\')
            return false;

    const auto authority = address.fromFirstOccurrenceOf ("://", false, false).upToFirstOccurrenceOf ("/", false, false);

    if (authority.containsChar ('@'))
        return false;

    const auto scheme = getScheme (address);
    const auto host = getHost (address);

    if (host.isEmpty() || ! address.contains ("://"))
        return false;

    if (scheme == "https")
        return true;

    return scheme == "http" && (host == "127.0.0.1" || host == "::1" || host == "localhost");
}

bool SafeWebRequest::open (const juce::String& address, int connectionTimeoutMs, int maxRedirects)
{
    auto current = address;

    for (int redirects = 0;; ++redirects)
    {
        if (! connect (current, connectionTimeoutMs))
            return false;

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
    close();
    failure = cancelled.load() ? Failure::cancelled : Failure::notPermitted;

    if (cancelled.load() || ! isPermittedAddress (address))
        return false;

    auto newStream = std::make_unique<juce::WebInputStream> (juce::URL (address), false);
    newStream->withConnectionTimeout (connectionTimeoutMs);
    newStream->withNumRedirectsToFollow (0);
    auto* webStream = newStream.get();
    setStream (std::move (newStream));

    // A cancel() that came before the stream was set has to be honoured here; one
    // that comes later cancels the stream itself.
    const auto started = juce::Time::getMillisecondCounterHiRes();

    if (cancelled.load() || ! webStream->connect (nullptr) || webStream->isError())
    {
        // The transfer library tells no reason; a failure that took the whole
        // time-out is one.
        const auto waited = juce::Time::getMillisecondCounterHiRes() - started;
        failure = cancelled.load()                  ? Failure::cancelled
                : webStream->getStatusCode() > 0    ? Failure::brokenOff
                : waited >= connectionTimeoutMs     ? Failure::timedOut
                                                    : Failure::noConnection;
        close();
        return false;
    }

    failure = Failure::none;
    statusCode = webStream->getStatusCode();
    return true;
}

void SafeWebRequest::setStream (std::unique_ptr<juce::WebInputStream> newStream)
{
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
    if (stream == nullptr || cancelled.load() || maxBytes <= 0)
        return 0;

    const auto numRead = juce::jmax (0, stream->read (destination, maxBytes));
    bytesRead += numRead;
    return numRead;
}

bool SafeWebRequest::endedWithError() const
{
    if (stream == nullptr || cancelled.load() || stream->isError())
        return true;

    const auto announced = stream->getTotalLength();
    return announced >= 0 && bytesRead != announced;
}

SafeWebRequest::Body SafeWebRequest::readAll (juce::MemoryBlock& body, int maxBytes)
{
    body.reset();

    if (getAnnouncedLength() > maxBytes)
        return Body::tooLong;

    char buffer[4096];

    for (;;)
    {
        const auto numRead = read (buffer, (int) sizeof (buffer));

        if (numRead <= 0)
            break;

        if ((juce::int64) body.getSize() + numRead > maxBytes)
        {
            body.reset();
            return Body::tooLong;
        }

        body.append (buffer, (size_t) numRead);
    }

    if (endedWithError())
    {
        body.reset();
        return Body::brokenOff;
    }

    return Body::complete;
}

void SafeWebRequest::close()
{
    setStream (nullptr);
}

void SafeWebRequest::cancel()
{
    const juce::ScopedLock lock (streamLock);
    cancelled.store (true);

    if (stream != nullptr)
        stream->cancel();
}
} // namespace cmn
