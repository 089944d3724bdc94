#include "update/PluginLatestVersionDownloader.h"

#include "platform/DescriptorIo.h"
#include "platform/ExternalOpener.h"
#include "platform/PathKind.h"
#include "update/PluginLatestVersionChecker.h"

#include <juce_cryptography/juce_cryptography.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cmn
{
namespace
{
constexpr int stopTimeoutMs = 10000;

juce::String lastSegmentOf (const juce::String& url)
{
    return url.containsChar ('/') ? url.fromLastOccurrenceOf ("/", false, false) : url;
}

bool isPlainExtension (const juce::String& extension)
{
    return extension.length() >= 1 && extension.length() <= 10
        && extension.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
}

/** A new folder only this user can enter, under `parent`; none on failure. */
juce::File createPrivateFolder (const juce::File& parent)
{
    auto pattern = parent.getChildFile ("Kestrelon-download-XXXXXX").getFullPathName().toStdString();

    if (::mkdtemp (pattern.data()) == nullptr)
        return {};

    return juce::File (juce::String (pattern));
}

const juce::String canceledByUser ("Canceled by user");
const juce::String couldNotCreateFile ("Couldn't create a file to write the new version!");

/** The body of a download as the digest reads it: each chunk, as it comes from the
    request, is written to the file and counted before the digest takes it, so no more
    than one chunk of the installer is held in memory. */
class BodyToFile  : public juce::InputStream
{
public:
    enum class End { notYet, body, stopped, tooLarge, writeFailed };

    /** onChunk is told the count after every chunk, and answers false to stop. */
    BodyToFile (SafeWebRequest& requestToRead, int fileToWrite, std::function<bool (juce::int64)> onChunkToUse)
        : request (requestToRead), fd (fileToWrite), onChunk (std::move (onChunkToUse))
    {
    }

    End getEnd() const noexcept             { return end; }
    juce::int64 getCount() const noexcept   { return count; }

    juce::int64 getTotalLength() override   { return -1; }
    bool isExhausted() override             { return next == filled && end != End::notYet; }
    juce::int64 getPosition() override      { return count - (filled - next); }
    bool setPosition (juce::int64) override { return false; }

    /** Fills the destination whole unless the body ends: the digest takes a short
        read for the end. */
    int read (void* destination, int maxBytes) override
    {
        auto* out = static_cast<char*> (destination);
        int copied = 0;

        while (copied < maxBytes && (next < filled || fill()))
        {
            const auto n = juce::jmin (maxBytes - copied, filled - next);
            std::memcpy (out + copied, chunk + next, (size_t) n);
            next += n;
            copied += n;
        }

        return copied;
    }

private:
    bool fill()
    {
        if (end != End::notYet)
            return false;

        const auto numRead = request.read (chunk, PluginLatestVersionDownloader::chunkBytes);

        if (numRead <= 0)
            end = End::body;
        else if ((count += numRead) > PluginLatestVersionDownloader::maxDownloadBytes)
            end = End::tooLarge;
        else if (! writeAllBytes (fd, chunk, (size_t) numRead))
            end = End::writeFailed;
        else if (! onChunk (count))
            end = End::stopped;

        next = 0;
        filled = end == End::notYet ? numRead : 0;
        return filled > 0;
    }

    SafeWebRequest& request;
    const int fd;
    const std::function<bool (juce::int64)> onChunk;
    char chunk[PluginLatestVersionDownloader::chunkBytes];
    int next = 0, filled = 0;
    juce::int64 count = 0;
    End end = End::notYet;
};

const juce::String oneGiB ("1 GiB");

// What the player is told after the download, each naming where the file lies.
juce::String openedText (const juce::File& file)
{
    return "The new version's installer was handed to the desktop to open. It is the file:\n" + file.getFullPathName();
}

juce::String pageOpenedText (const juce::File& file)
{
    return "The new version was downloaded, but its installer could not be opened; the page of its folder on the "
           "site was opened instead. It is the file:\n" + file.getFullPathName();
}

juce::String folderShownText (const juce::File& file)
{
    return "The new version was downloaded as a file that the desktop does not open as an installer; its folder "
           "is shown instead. It is the file:\n" + file.getFullPathName();
}

juce::String notOpenedText (const juce::File& folder)
{
    return "The new version was downloaded, but its installer could not be opened. You find it in the folder:\n"
         + folder.getFullPathName();
}

juce::String folderNotShownText (const juce::File& folder)
{
    return "The new version was downloaded as a file that the desktop does not open as an installer, and its "
           "folder could not be shown. You find it in the folder:\n" + folder.getFullPathName();
}

juce::String notMadeExecutableText (const juce::File& file)
{
    return "The new version was downloaded, but its installer could not be made executable, so it was not "
           "opened. It is the file:\n" + file.getFullPathName();
}

/** Adds the owner's permission to execute the file to those it has. */
bool makeExecutableByOwner (const juce::File& file)
{
    struct stat info {};
    const auto path = file.getFullPathName().toStdString();
    return ::stat (path.c_str(), &info) == 0 && ::chmod (path.c_str(), (info.st_mode & 07777) | S_IXUSR) == 0;
}

/** Where a key pressed in the progress window lands: the window and its button. */
juce::Array<juce::Component*> keyTargetsOf (juce::AlertWindow* window)
{
    juce::Array<juce::Component*> targets;

    if (window == nullptr)
        return targets;

    targets.add (window);

    for (auto* child : window->getChildren())
        if (dynamic_cast<juce::Button*> (child) != nullptr)
            targets.add (child);

    return targets;
}
} // namespace

PluginLatestVersionDownloader::PluginLatestVersionDownloader (const PluginLatestVersionChecker& checker)
    : PluginLatestVersionDownloader (Order { checker.getDownloadUrl(), checker.getDownloadSize(), checker.getDownloadSha256(),
                                             checker.getLatestVersion() },
                                     juce::File::getSpecialLocation (juce::File::tempDirectory))
{
}

PluginLatestVersionDownloader::PluginLatestVersionDownloader (const Order& orderToUse, const juce::File& folder)
    : juce::ThreadWithProgressWindow ("Downloading New Version", true, true, stopTimeoutMs),
      order (orderToUse),
      targetFolder (folder)
{
    // The bar shows the framework's endless busy animation for the whole job. Set here,
    // before the thread starts: the bar reads the value on the message thread.
    setProgress (-1.0);
    addListener (this);

    // The framework's one-button window answers Escape and Return with its button (a
    // shortcut of both keys, and Return for a lone button). Only a click on "Cancel"
    // cancels here: the keys reach this listener first, and the button has no shortcuts.
    for (auto* target : keyTargetsOf (getAlertWindow()))
    {
        if (auto* button = dynamic_cast<juce::Button*> (target))
            button->clearShortcuts();

        target->addKeyListener (this);
    }
}

PluginLatestVersionDownloader::~PluginLatestVersionDownloader()
{
    // The thread uses this object's members, so it has to end before they go.
    request.cancel();
    stopThread (stopTimeoutMs);
    removeListener (this);

    for (auto* target : keyTargetsOf (getAlertWindow()))
        target->removeKeyListener (this);
}

bool PluginLatestVersionDownloader::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    return key.isKeyCode (juce::KeyPress::escapeKey) || key.isKeyCode (juce::KeyPress::returnKey);
}

void PluginLatestVersionDownloader::exitSignalSent()
{
    request.cancel();
}

void PluginLatestVersionDownloader::showStatus (const juce::String& text)
{
    setStatusMessage (text);
}

void PluginLatestVersionDownloader::run()
{
    result = download (targetFolder);

    if (result.wasOk())
    {
        showStatus ("Downloading complete...");
        result = launch();
    }
}

void PluginLatestVersionDownloader::threadComplete (bool userPressedCancel)
{
    if (userPressedCancel)
        return;

    if (result.failed() && onFailure != nullptr)
        onFailure (result.getErrorMessage());
    else if (result.wasOk() && successMessage.isNotEmpty() && onSuccess != nullptr)
        onSuccess (successMessage);
}

juce::String PluginLatestVersionDownloader::withoutQuery (const juce::String& url)
{
    return url.upToFirstOccurrenceOf ("?", false, false).upToFirstOccurrenceOf ("#", false, false);
}

juce::String PluginLatestVersionDownloader::baseNameFor (VersionTriple version)
{
    return PluginVersion::ofRunningProgram().productName + "-" + juce::String (version.major) + "."
         + juce::String (version.minor) + "." + juce::String (version.build);
}

bool PluginLatestVersionDownloader::isOpenedByTheDesktop (const juce::File& file)
{
    static const char* const extensions[] { ".deb", ".rpm", ".appimage", ".flatpak", ".flatpakref", ".snap", ".zip",
                                            ".tgz", ".tar.gz", ".tar.xz", ".tar.bz2", ".tar.zst" };
    const auto name = file.getFileName().toLowerCase();

    return std::any_of (std::begin (extensions), std::end (extensions),
                        [&name] (const char* extension) { return name.endsWith (extension); });
}

bool PluginLatestVersionDownloader::runsAsProgram (const juce::File& file)
{
    return file.getFileName().endsWithIgnoreCase (".appimage");
}

juce::Result PluginLatestVersionDownloader::failedToDownload (const juce::String& reason) const
{
    return juce::Result::fail ("Failed to download from:\n" + withoutQuery (order.url) + "\n" + reason);
}

juce::String PluginLatestVersionDownloader::progressText (juce::int64 count, juce::int64 total)
{
    const auto progress = total >= 1 ? juce::String (juce::roundToInt ((float) count * 100.0f / (float) total)) + "%"
                                     : juce::File::descriptionOfSizeInBytes (count);
    return "Downloading...  " + progress;
}

juce::Result PluginLatestVersionDownloader::download (const juce::File& folder)
{
    showStatus ("Downloading...");

    // The address may be fine; the size the document gives is not.
    if (order.size > maxDownloadBytes)
        return juce::Result::fail ("Refused to download from:\n" + withoutQuery (order.url)
                                   + "\nThe version document gives its size as " + juce::String (order.size)
                                   + " bytes, more than " + oneGiB + ".");

    if (! request.open (order.url, connectionTimeoutMs, maxRedirects) || request.getStatusCode() != 200)
        return threadShouldExit() ? juce::Result::fail (canceledByUser) : failedToDownload (request.describeFailure());

    if (const auto announced = request.getAnnouncedLength(); announced > maxDownloadBytes)
        return failedToDownload ("The site announces " + juce::String (announced) + " bytes, more than " + oneGiB + ".");

    const auto privateFolder = createPrivateFolder (folder);

    if (privateFolder == juce::File())
        return juce::Result::fail (couldNotCreateFile);

    const auto file = getUniqueFile (privateFolder, baseNameFor (order.version), extensionFor (order.url), 0);
    const auto received = receiveInto (file);
    request.close();

    if (received.failed())
    {
        file.deleteFile();
        privateFolder.deleteFile();
        return received;
    }

    savedFile = file;
    return received;
}

juce::Result PluginLatestVersionDownloader::receiveInto (const juce::File& file)
{
    const auto path = file.getFullPathName().toStdString();
    const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);

    if (fd < 0)
        return juce::Result::fail (couldNotCreateFile);

    BodyToFile body (request, fd, [this] (juce::int64 count)
    {
        showStatus (progressText (count, order.size));
        return ! threadShouldExit();
    });

    const auto digest = juce::SHA256 (body).toHexString();
    const bool closed = ::close (fd) == 0;

    if (threadShouldExit())
        return juce::Result::fail (canceledByUser);

    if (body.getEnd() == BodyToFile::End::writeFailed || ! closed)
        return juce::Result::fail ("Couldn't write to a new file!");

    // A download that grew too large, broke off, or ended short of the length the
    // server announced delivered no installer to start.
    if (body.getEnd() == BodyToFile::End::tooLarge)
        return failedToDownload ("The download grew past " + oneGiB + ".");

    if (request.endedWithError())
        return failedToDownload (SafeWebRequest::brokenOffText);

    if (order.size > 0 && body.getCount() != order.size)
        return failedToDownload ("The file has " + juce::String (body.getCount()) + " bytes; the version document gives its size as "
                                 + juce::String (order.size) + " bytes.");

    if (order.sha256.isNotEmpty() && digest != order.sha256.trim().toLowerCase())
        return failedToDownload ("The file does not match the SHA-256 checksum that the version document gives.");

    return juce::Result::ok();
}

juce::String PluginLatestVersionDownloader::extensionFor (const juce::String& url)
{
    const auto name = lastSegmentOf (withoutQuery (url));

    if (! name.containsChar ('.'))
        return "bin";

    const auto extension = name.fromLastOccurrenceOf (".", false, false);

    if (extension.isEmpty())
        return extension;

    if (! isPlainExtension (extension))
        return "bin";

    // A compressed tar archive keeps both: "tar.gz", "tar.xz".
    const auto stem = name.upToLastOccurrenceOf (".", false, false);
    return stem.endsWithIgnoreCase (".tar") ? stem.getLastCharacters (3) + "." + extension : extension;
}

juce::File PluginLatestVersionDownloader::getUniqueFile (const juce::File& folder, const juce::String& baseName,
                                                         const juce::String& extension, int attempt)
{
    for (;; ++attempt)
    {
        // Put together by hand: the base name may hold points ("Kestrelon-1.2.3"), which
        // the framework would take for the start of an extension to replace.
        const auto suffix = attempt < 1 ? juce::String() : "_" + juce::String (attempt);
        const auto dot = extension.isEmpty() || extension.startsWithChar ('.') ? juce::String() : juce::String (".");
        const auto candidate = folder.getChildFile (baseName + suffix + dot + extension);

        if (candidate.getFullPathName().isEmpty() || ! pathIsTaken (candidate))
            return candidate;
    }
}

juce::Result PluginLatestVersionDownloader::launch()
{
    successMessage.clear();
    const auto folder = savedFile.getParentDirectory();

    // Any other file could be a script or a launcher the desktop would run: it stays
    // in its folder, which is shown.
    if (! isOpenedByTheDesktop (savedFile))
    {
        if (! openExternally (folder.getFullPathName()))
            return juce::Result::fail (folderNotShownText (folder));

        successMessage = folderShownText (savedFile);
        return juce::Result::ok();
    }

    // A type that runs as a program runs only when its owner may execute it.
    if (runsAsProgram (savedFile) && ! makeExecutableByOwner (savedFile))
        return juce::Result::fail (notMadeExecutableText (savedFile));

    if (openExternally (savedFile.getFullPathName()))
    {
        successMessage = openedText (savedFile);
        return juce::Result::ok();
    }

    // Failing the installer, the browser shows the page of its folder on the site;
    // failing that too, the player is told where the installer lies.
    const auto address = withoutQuery (order.url);
    const auto name = lastSegmentOf (address);

    if (name.isNotEmpty() && openExternally (address.dropLastCharacters (name.length())))
    {
        successMessage = pageOpenedText (savedFile);
        return juce::Result::ok();
    }

    return juce::Result::fail (notOpenedText (folder));
}
} // namespace cmn
