#include "update/PluginLatestVersionChecker.h"

#include "product/KestrelonProduct.h"
#include "update/ConnectivityProbe.h"
#include "update/PluginLatestVersionDownloader.h"
#include "update/PluginLatestVersionUserDialog.h"

#include <algorithm>
#include <limits>

namespace cmn
{
namespace
{
constexpr int stopTimeoutMs = 20000;

// A failed probe is told at once; the thread has only to close its request.
constexpr int noInternetDelayMs = 1;

juce::StringArray versionPartsOf (const juce::String& text)
{
    juce::StringArray parts;
    parts.addTokens (text, ".", {});
    return parts;
}

/** Three parts of decimal digits only. */
bool hasThreeWholeNumbers (const juce::StringArray& parts)
{
    return parts.size() == 3 && std::all_of (parts.begin(), parts.end(), [] (const juce::String& part)
    {
        return part.isNotEmpty() && part.containsOnly ("0123456789");
    });
}

/** Why a version named by the site, which parseVersion refused, is none: the end of a sentence. */
juce::String whyNoVersion (const juce::String& text)
{
    if (hasThreeWholeNumbers (versionPartsOf (text)))
        return "has a part larger than a version number can be (" + juce::String (std::numeric_limits<int>::max()) + ").";

    return "is not three whole numbers separated by \".\".";
}

juce::String describe (SafeJsonReader::Refusal refusal)
{
    switch (refusal)
    {
        case SafeJsonReader::Refusal::none:     return {};
        case SafeJsonReader::Refusal::tooLong:  break;
        case SafeJsonReader::Refusal::notUtf8:  return "The reply is not UTF-8 text.";
        case SafeJsonReader::Refusal::tooDeep:
            return "The reply is nested more than " + juce::String (SafeJsonReader::Limits{}.maxDepth) + " levels deep.";
        case SafeJsonReader::Refusal::notJson:  return "The reply is not a JSON document.";
    }

    return "The reply is larger than " + juce::String (PluginLatestVersionChecker::maxReplyBytes / 1024) + " KB.";
}
} // namespace

bool PluginLatestVersionChecker::readReplyEntry (const juce::var& reply, ReplyEntry& entry)
{
    const auto& member = reply[juce::Identifier (getOperatingSystemName())];

    if (! member.isObject())
        return false;

    // Every member is read as text: a JSON number gives its decimal text. Objects
    // and arrays have no text to give, and read as empty.
    const auto text = [&member] (const char* name)
    {
        const auto& value = member[name];
        return value.isObject() || value.isArray() ? juce::String() : value.toString();
    };

    entry = { text ("version"), text ("notes"), text ("url"), text ("size"), text ("sha256") };
    return true;
}

juce::String PluginLatestVersionChecker::getApplicationName()
{
    return KestrelonProduct::applicationName;
}

PluginLatestVersionChecker::PluginLatestVersionChecker (const juce::String& url)
    : juce::Thread ("VersionChecker"),
      requestUrl (url),
      latestVersion (getCurrentVersion())
{
}

PluginLatestVersionChecker::~PluginLatestVersionChecker()
{
    request.cancel();
    stopThread (stopTimeoutMs);
    listeners.clear();
    downloader.reset();
    stopTimer();
}

//==============================================================================
VersionTriple PluginLatestVersionChecker::getCurrentVersion()
{
    const auto version = PluginVersion::ofRunningProgram();
    return { version.major, version.minor, version.build };
}

bool PluginLatestVersionChecker::parseVersion (const juce::String& text, VersionTriple& version)
{
    const auto parts = versionPartsOf (text);

    // A part that is empty, signed, holds anything but digits ("1.0.0-beta") or is too
    // large for a version number names no version: read leniently, it would compare
    // as some other one.
    const auto fitsAVersionNumber = [] (const juce::String& digits)
    {
        return PluginVersion::readNumber (digits) <= std::numeric_limits<int>::max();
    };

    if (! hasThreeWholeNumbers (parts) || ! std::all_of (parts.begin(), parts.end(), fitsAVersionNumber))
        return false;

    version = { PluginVersion::readInt (parts[0]), PluginVersion::readInt (parts[1]), PluginVersion::readInt (parts[2]) };
    return true;
}

bool PluginLatestVersionChecker::isNewerVersion (VersionTriple candidate, VersionTriple reference) noexcept
{
    if (candidate.major != reference.major)
        return candidate.major > reference.major;

    if (candidate.minor != reference.minor)
        return candidate.minor > reference.minor;

    return candidate.build > reference.build;
}

juce::String PluginLatestVersionChecker::getOperatingSystemName()
{
    const auto type = juce::SystemStats::getOperatingSystemType();

    if ((type & juce::SystemStats::MacOSX) != 0)
        return "OSX";

    if ((type & juce::SystemStats::Windows) != 0)
        return "Windows";

    if ((type & juce::SystemStats::Linux) != 0)
        return "Linux";

    return "Unknown OS";
}

//==============================================================================
void PluginLatestVersionChecker::addListenerAndStart (Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);

    // A check on its way tells every listener registered by then.
    if (isThreadRunning())
        return;

    checkInProgress = true;
    startThread (juce::Thread::Priority::low);
}

void PluginLatestVersionChecker::run()
{
    done = false;
    newVersionAvailable = false;
    internetUnavailable = false;

    // Only this request's reply may decide its result, never one left from before.
    {
        const juce::ScopedLock lock (replyLock);
        replyDocument = juce::var();
        replyFailure.clear();
    }

    if (! isInternetAvailable (&request))
    {
        if (! threadShouldExit())
        {
            internetUnavailable = true;
            startTimer (noInternetDelayMs);
        }

        return;
    }

    // One deadline for the whole request: a site that trickles its reply is given up
    // on as one that does not answer.
    const bool opened = request.open (requestUrl, requestTimeout, maxRedirects, requestTimeout);
    statusCode = request.getStatusCode();

    if (threadShouldExit())
        return;

    juce::var reply;
    auto failure = opened ? fetchReply (reply) : request.describeFailure();

    {
        const juce::ScopedLock lock (replyLock);
        replyDocument = std::move (reply);
        replyFailure = std::move (failure);
    }

    done = true;

    if (! threadShouldExit())
        startTimer (resultDelayMs);

    request.close();
}

juce::String PluginLatestVersionChecker::fetchReply (juce::var& reply)
{
    if (statusCode != 200)
        return request.describeFailure();

    juce::MemoryBlock body;
    const auto read = request.readAll (body, maxReplyBytes);

    if (read == SafeWebRequest::Body::brokenOff || read == SafeWebRequest::Body::timedOut)
        return request.describeFailure();

    auto refusal = SafeJsonReader::Refusal::tooLong;

    if (read == SafeWebRequest::Body::complete)
        reply = SafeJsonReader::parse (body.getData(), body.getSize(), {}, refusal);

    return describe (refusal);
}

void PluginLatestVersionChecker::timerCallback()
{
    stopTimer();

    // The worker's last act after starting the timer is closing its request: let it
    // end, so that the next check can start its thread again.
    waitForThreadToExit (stopTimeoutMs);
    failureReason.clear();

    if (! internetUnavailable && done)
    {
        juce::var reply;

        {
            const juce::ScopedLock lock (replyLock);
            reply = replyDocument;
            failureReason = replyFailure;
        }

        if (failureReason.isEmpty())
            failureReason = readReply (reply);
    }

    notifyListeners();
}

juce::String PluginLatestVersionChecker::readReply (const juce::var& reply)
{
    const auto system = getOperatingSystemName();
    ReplyEntry entry;

    if (! reply.getDynamicObject() || ! readReplyEntry (reply, entry) || entry.version.isEmpty())
        return "The reply names no version for " + system + ".";

    if (! parseVersion (entry.version, latestVersion))
        return "The reply's version for " + system + ", \"" + entry.version + "\", " + whyNoVersion (entry.version);

    if (! isNewerVersion (latestVersion, getCurrentVersion()))
        return {};

    if (entry.url.isEmpty())
        return "The reply names version " + entry.version + " for " + system + ", but no address to download it from.";

    newVersionAvailable = true;
    releaseNotes = entry.notes;
    downloadUrl = entry.url;
    downloadSize = PluginVersion::readNumber (entry.size);
    downloadSha256 = entry.sha256;
    return {};
}

void PluginLatestVersionChecker::notifyListeners()
{
    checkInProgress = false;

    // A listener may add or remove listeners while it is told.
    for (int i = listeners.size(); --i >= 0;)
    {
        i = juce::jmin (i, listeners.size() - 1);

        if (i < 0)
            break;

        listeners.getUnchecked (i)->versionCheckFinished (*this);
    }

    listeners.clear();
    listeners.minimiseStorageOverheads();
}

//==============================================================================
void PluginLatestVersionChecker::showNewVersionDialog()
{
    PluginLatestVersionUserDialog::show (*this, getApplicationName(), releaseNotes);
}

void PluginLatestVersionChecker::startDownload()
{
    downloader.reset();
    downloader = std::make_unique<PluginLatestVersionDownloader> (*this);
    downloader->onFailure = onDownloadFailed;
    downloader->onSuccess = onDownloadSucceeded;
    downloader->launchThread (juce::Thread::Priority::normal);
}
} // namespace cmn
