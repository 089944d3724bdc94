#pragma once

#include "platform/SafeJsonReader.h"
#include "update/PluginVersion.h"
#include "update/SafeWebRequest.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

namespace cmn
{
class PluginLatestVersionDownloader;

/**
    Asks the maker's web site whether a newer version exists.

    The site serves a small JSON document with one entry per operating system
    ("Windows", "OSX", "Linux"), each naming the newest "version" (three whole
    numbers separated by "."), its "notes", the installer's "url", its "size" in bytes and
    optionally its "sha256" (64 hex digits), which the download is checked against.

    A check runs on the checker's own thread: first the connectivity probe, then the
    request for the document. Its result reaches the message thread through a one-shot
    timer (1000 ms after the request, at once after a failed probe), where the reply is
    read and every listener registered for that check is told once.

    A check has one of four outcomes: no site of the probe answered; the document named
    a newer version (with an address to download it from); it named this version or
    an older one; or the check could not be done, for the reason getFailureReason()
    gives: no answer (within one time-out for the whole request), a status other than
    200, a reply that is no version document.

    Everything but run() is for the message thread. Fields the worker writes and the
    message thread reads are atomics, and the parsed reply is guarded.
*/
class PluginLatestVersionChecker  : public juce::Thread,
                                    private juce::Timer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** A check has finished; the checker holds its outcome. */
        virtual void versionCheckFinished (PluginLatestVersionChecker& checker) = 0;
    };

    /** The application name that the version document is named after and the dialogs show. */
    static juce::String getApplicationName();

    explicit PluginLatestVersionChecker (const juce::String& requestUrl);
    ~PluginLatestVersionChecker() override;

    //==============================================================================
    /** The running version. */
    static VersionTriple getCurrentVersion();

    /** Reads a version named by the site: exactly three whole numbers (decimal digits
        only, each at most 2147483647) separated by "."; false, leaving `version`
        untouched, for anything else. */
    static bool parseVersion (const juce::String& text, VersionTriple& version);

    /** True when the candidate is newer than the reference. */
    static bool isNewerVersion (VersionTriple candidate, VersionTriple reference) noexcept;

    /** The member of the version document for this system: "Linux" here. */
    static juce::String getOperatingSystemName();

    /** This system's entry of a version document, every member read as text (a JSON
        number gives its decimal text; objects and arrays read as empty). */
    struct ReplyEntry
    {
        juce::String version, notes, url, size, sha256;
    };

    /** Reads this system's entry; false when there is none, or it is no object. */
    static bool readReplyEntry (const juce::var& reply, ReplyEntry& entry);

    //==============================================================================
    /** Registers the listener for the next result (once) and starts a check. */
    void addListenerAndStart (Listener* listener);

    /** True from the start of a check until its listeners have been told. */
    bool isCheckInProgress() const noexcept             { return checkInProgress; }

    /** The outcome of the last check. */
    bool isDone() const noexcept                        { return done.load(); }
    bool isNewVersionAvailable() const noexcept         { return newVersionAvailable.load(); }
    bool wasInternetUnavailable() const noexcept        { return internetUnavailable.load(); }
    int getStatusCode() const noexcept                  { return statusCode.load(); }
    VersionTriple getLatestVersion() const noexcept     { return latestVersion; }

    /** Why the last check could not be done, as a sentence for the player; empty when
        it had an answer (or the probe failed). */
    const juce::String& getFailureReason() const noexcept   { return failureReason; }

    /** The address of the version document. */
    const juce::String& getRequestUrl() const noexcept      { return requestUrl; }

    /** What the last check that found a newer version offered. */
    const juce::String& getDownloadUrl() const noexcept     { return downloadUrl; }
    juce::int64 getDownloadSize() const noexcept            { return downloadSize; }
    const juce::String& getDownloadSha256() const noexcept  { return downloadSha256; }

    /** Opens the new-version window for this checker. */
    void showNewVersionDialog();

    /** Starts downloading the offered installer under a progress window; replaces
        (and so ends) a download made before. */
    void startDownload();

    /** Told, on the message thread, the text to show when a download the user started
        fails or its installer cannot be opened; not when the user cancels it. */
    std::function<void (const juce::String& message)> onDownloadFailed;

    /** Told, on the message thread, the text to show when a download the user started
        has been handed to the desktop: what was opened, and where the file is. */
    std::function<void (const juce::String& message)> onDownloadSucceeded;

    /** The download in progress or last made; null before the first. */
    PluginLatestVersionDownloader* getDownloader() const noexcept  { return downloader.get(); }

    void run() override;

    /** The longest a request for the version document may take, connecting, the reply
        and its body together; requestTimeoutMs unless set. For the message thread,
        before a check starts. */
    void setRequestTimeout (int milliseconds) noexcept      { requestTimeout = milliseconds; }

    /** Time-outs and limits of the request for the version document. */
    static constexpr int requestTimeoutMs = 10000;
    static constexpr int maxRedirects = 10;
    static constexpr int maxReplyBytes = (int) SafeJsonReader::Limits{}.maxBytes;
    static constexpr int resultDelayMs = 1000;

private:
    void timerCallback() override;
    juce::String fetchReply (juce::var& reply);
    juce::String readReply (const juce::var& reply);
    void notifyListeners();

    const juce::String requestUrl;
    std::atomic<int> statusCode { -1 };
    juce::CriticalSection replyLock;
    juce::var replyDocument;
    juce::String replyFailure;      ///< why the worker found no document; guarded by replyLock
    juce::String failureReason;
    std::unique_ptr<PluginLatestVersionDownloader> downloader;
    std::atomic<bool> done { false };
    std::atomic<bool> newVersionAvailable { false };
    std::atomic<bool> internetUnavailable { false };
    juce::String downloadUrl;
    juce::String releaseNotes;
    juce::int64 downloadSize = 0;
    juce::String downloadSha256;
    VersionTriple latestVersion;
    juce::Array<Listener*> listeners;
    bool checkInProgress = false;
    int requestTimeout = requestTimeoutMs;
    SafeWebRequest request;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PluginLatestVersionChecker)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginLatestVersionChecker)
};
} // namespace cmn
