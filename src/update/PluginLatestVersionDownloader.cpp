#include "update/PluginLatestVersionDownloader.h"

#include "platform/DescriptorIo.h"
#include "platform/ExternalOpener.h"
#include "platform/PathKind.h"
#include "update/PluginLatestVersionChecker.h"

#include <juce_cryptography/juce_cryptography.h>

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
    return extension.length() >= 1 && extension.length() <= 8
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

const juce::String failedToDownloadFrom ("Failed to download from: ");

/** A failure as the player reads it: an address on a line of its own. */
juce::String messageFor (const juce::Result& failure)
{
    const auto text = failure.getErrorMessage();

    if (! text.startsWith (failedToDownloadFrom))
        return text;

    return failedToDownloadFrom.trimEnd() + "\n" + text.substring (failedToDownloadFrom.length());
}

juce::String notOpenedText (const juce::File& folder)
{
    return "The new version was downloaded, but its installer could not be opened. You find it in the folder:\n"
         + folder.getFullPathName();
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
    : PluginLatestVersionDownloader (Order { checker.getDownloadUrl(), checker.getDownloadSize(), checker.getDownloadSha256() },
                                     juce::File::getSpecialLocation (juce::File::tempDirectory))
{
}

PluginLatestVersionDownloader::PluginLatestVersionDownloader (const Order& orderToUse, const juce::File& folder)
    : juce::ThreadWithProgressWindow ("Downloading New Version", true, true, stopTimeoutMs),
      order (orderToUse),
      targetFolder (folder)
{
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
    setProgress (-1.0);

    juce::MemoryBlock block;
    result = download (block);

    if (result.wasOk() && ! threadShouldExit())
    {
        showStatus ("Downloading complete...");
        result = saveAndLaunch (block, targetFolder);
    }
}

void PluginLatestVersionDownloader::threadComplete (bool userPressedCancel)
{
    if (! userPressedCancel && result.failed() && onFailure != nullptr)
        onFailure (messageFor (result));
}

juce::String PluginLatestVersionDownloader::getAddressWithoutQuery() const
{
    return order.url.upToFirstOccurrenceOf ("?", false, false);
}

juce::String PluginLatestVersionDownloader::progressText (juce::int64 count, juce::int64 total)
{
    const auto progress = total >= 1 ? juce::String (juce::roundToInt ((float) count * 100.0f / (float) total)) + "%"
                                     : juce::File::descriptionOfSizeInBytes (count);
    return "Downloading...  " + progress;
}

juce::Result PluginLatestVersionDownloader::download (juce::MemoryBlock& block)
{
    showStatus ("Downloading...");
    const auto failed = juce::Result::fail (failedToDownloadFrom + getAddressWithoutQuery());

    if (! request.open (order.url, connectionTimeoutMs, maxRedirects) || request.getStatusCode() != 200)
        return threadShouldExit() ? juce::Result::fail ("Canceled by user") : failed;

    const auto announced = request.getAnnouncedLength();

    if (announced > maxDownloadBytes || order.size > maxDownloadBytes)
        return failed;

    juce::int64 count = 0;
    char buffer[chunkBytes];

    while (! threadShouldExit())
    {
        const auto numRead = request.read (buffer, chunkBytes);

        if (numRead <= 0)
            break;

        count += numRead;

        if (count > maxDownloadBytes)
            return failed;

        block.append (buffer, (size_t) numRead);
        showStatus (progressText (count, order.size));
    }

    if (threadShouldExit())
        return juce::Result::fail ("Canceled by user");

    // A connection that broke off, or ended short of the length the server announced,
    // delivered a truncated file: that is no installer to start.
    if (request.endedWithError())
        return failed;

    request.close();
    return juce::Result::ok();
}

juce::String PluginLatestVersionDownloader::extensionFor (const juce::String& url)
{
    const auto name = lastSegmentOf (url);

    if (! name.containsChar ('.'))
        return "msi";

    const auto extension = name.fromLastOccurrenceOf (".", false, false);

    if (extension.isEmpty() || isPlainExtension (extension))
        return extension;

    return "bin";
}

juce::File PluginLatestVersionDownloader::getUniqueFile (const juce::File& folder, const juce::String& baseName,
                                                         const juce::String& extension, int attempt)
{
    for (;; ++attempt)
    {
        const auto suffix = attempt < 1 ? juce::String() : "_" + juce::String (attempt);
        const auto candidate = folder.getChildFile (baseName + suffix).withFileExtension (extension);

        if (candidate.getFullPathName().isEmpty() || ! pathIsTaken (candidate))
            return candidate;
    }
}

juce::Result PluginLatestVersionDownloader::checkDownload (const juce::MemoryBlock& block) const
{
    if (order.size > 0 && (juce::int64) block.getSize() != order.size)
        return juce::Result::fail ("The downloaded file does not have the announced size!");

    if (order.sha256.isNotEmpty()
        && juce::SHA256 (block.getData(), block.getSize()).toHexString() != order.sha256.trim().toLowerCase())
        return juce::Result::fail ("The downloaded file does not match its checksum!");

    return juce::Result::ok();
}

juce::Result PluginLatestVersionDownloader::writeFile (const juce::MemoryBlock& block, const juce::File& file)
{
    const auto path = file.getFullPathName().toStdString();
    const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);

    if (fd < 0)
        return juce::Result::fail ("Couldn't create a file to write the new version!");

    const bool written = writeAllBytes (fd, block.getData(), block.getSize());
    const bool closed = ::close (fd) == 0;

    if (! written || ! closed)
    {
        file.deleteFile();
        return juce::Result::fail ("Couldn't write to a new file!");
    }

    return juce::Result::ok();
}

juce::Result PluginLatestVersionDownloader::saveAndLaunch (const juce::MemoryBlock& block, const juce::File& folder)
{
    const auto checked = checkDownload (block);

    if (checked.failed())
        return checked;

    const auto name = lastSegmentOf (order.url);
    const auto version = PluginVersion::ofRunningProgram();
    const auto baseName = version.productName + juce::String (version.major) + juce::String (version.minor);
    const auto privateFolder = createPrivateFolder (folder);

    if (privateFolder == juce::File())
        return juce::Result::fail ("Couldn't create a file to write the new version!");

    const auto file = getUniqueFile (privateFolder, baseName, extensionFor (order.url), 0);
    const auto written = writeFile (block, file);

    if (written.failed())
        return written;

    savedFile = file;

    // Failing the installer, the browser shows the page of its folder on the site;
    // failing that too, the player is told where the installer lies.
    if (openExternally (file.getFullPathName())
        || (name.isNotEmpty() && openExternally (order.url.replace (name, {}))))
        return juce::Result::ok();

    return juce::Result::fail (notOpenedText (privateFolder));
}
} // namespace cmn
