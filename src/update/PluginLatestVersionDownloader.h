#pragma once

#include "update/PluginVersion.h"
#include "update/SafeWebRequest.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace cmn
{
class PluginLatestVersionChecker;

/**
    Downloads the installer that a version check offered, under a modal progress
    window, and opens it with the desktop's handler.

    The file is named after the product and the whole offered version ("Kestrelon-1.2.3"),
    with the whole extension of the address's last path segment ("tar.gz" for
    "Kestrelon-1.2.3.tar.gz"). Only installers and archives the desktop opens as such
    (isOpenedByTheDesktop) are handed to it, a type that runs as a program (runsAsProgram)
    made executable by its owner first; any other file is kept in its folder, and the
    folder is shown instead.

    The download streams, a chunk at a time, into a new file of mode 0600 in a new
    private folder (mode 0700) under the temporary folder, while its SHA-256 is
    computed; it is then checked (its length against the announced size when that is
    above 0, its SHA-256 against the offered checksum when one was given). A download
    that fails, is cancelled or does not pass leaves no file behind. Addresses go
    through SafeWebRequest, so only https (or http on this machine) is fetched; an
    announced size over 1 GiB is refused before anything is fetched, and a download
    that grows past it is ended.

    The window's "Cancel" and the downloader's deletion both end a transfer at once;
    Escape and Return do not cancel. When the job fails, or neither the installer nor
    the page of its folder on the site could be opened, onFailure is told the text to
    show, with the reason; when it succeeds, onSuccess is told where the file is; a
    cancel shows nothing.
*/
class PluginLatestVersionDownloader  : public juce::ThreadWithProgressWindow,
                                       private juce::Thread::Listener,
                                       private juce::KeyListener
{
public:
    /** What to download. */
    struct Order
    {
        juce::String url;
        juce::int64 size = 0;   ///< the announced size; 0 or less for none
        juce::String sha256;    ///< 64 hex digits; empty for none
        VersionTriple version;  ///< the offered version, which the file is named after
    };

    /** Downloads what the checker's last check offered, into the temporary folder. */
    explicit PluginLatestVersionDownloader (const PluginLatestVersionChecker& checker);

    PluginLatestVersionDownloader (const Order& order, const juce::File& targetFolder);
    ~PluginLatestVersionDownloader() override;

    void run() override;
    void threadComplete (bool userPressedCancel) override;

    /** Fetches the installer into a new file in a new private folder under `folder`
        and checks it; getSavedFile() is that file once it has passed. */
    juce::Result download (const juce::File& folder);

    /** Hands the downloaded installer to the desktop (failing that, the page of the
        folder that holds it on the site), or, for a file of another type, shows the
        folder that holds it; getSuccessMessage() then tells which, and where it is. */
    juce::Result launch();

    /** The first free name: base.extension, then base_1.extension, base_2.extension...
        (only base and its suffix when the extension is empty). */
    static juce::File getUniqueFile (const juce::File& folder, const juce::String& baseName,
                                     const juce::String& extension, int attempt);

    /** The extension a file made from this address gets, from the last segment of its
        path (without query or fragment): the text after its last "." when that is 1
        to 10 letters or digits, with "tar." before it for a compressed tar archive
        ("tar.gz"); none after a trailing "."; otherwise "bin". */
    static juce::String extensionFor (const juce::String& url);

    /** The address without its query and its fragment: what the file is named from
        and what messages show (a signed address's query may hold a secret). */
    static juce::String withoutQuery (const juce::String& url);

    /** The name, without extension, of the file for an offered version: the product's
        name, "-" and the whole version ("Kestrelon-1.2.3"). */
    static juce::String baseNameFor (VersionTriple version);

    /** True for the installers and archives that the desktop opens as such (.deb,
        .rpm, .AppImage, .flatpak, .flatpakref, .snap, .zip, .tgz and compressed tar
        archives): the only files handed to it. */
    static bool isOpenedByTheDesktop (const juce::File& file);

    /** True for the installer types that run as a program (.AppImage): the owner is
        given the permission to execute one before it is handed to the desktop. */
    static bool runsAsProgram (const juce::File& file);

    /** The status text after `count` of `total` bytes (total below 1: unknown). */
    static juce::String progressText (juce::int64 count, juce::int64 total);

    /** Told, on the message thread once the window has closed, the text of a failed
        job the user did not cancel. */
    std::function<void (const juce::String& message)> onFailure;

    /** Told, on the message thread once the window has closed, getSuccessMessage() of
        a job that succeeded. */
    std::function<void (const juce::String& message)> onSuccess;

    /** The outcome of the last stage. */
    const juce::Result& getResult() const noexcept      { return result; }

    /** What launch() did with the file and where it lies; empty before it succeeded. */
    const juce::String& getSuccessMessage() const noexcept  { return successMessage; }

    /** The file that the last download() wrote and kept; none before. */
    const juce::File& getSavedFile() const noexcept     { return savedFile; }

    static constexpr int connectionTimeoutMs = 10000;
    static constexpr int maxRedirects = 5;
    static constexpr int chunkBytes = 8192;
    static constexpr juce::int64 maxDownloadBytes = (juce::int64) 1 << 30;

protected:
    /** Shows a status text in the window. */
    virtual void showStatus (const juce::String& text);

private:
    void exitSignalSent() override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    juce::Result failedToDownload (const juce::String& reason) const;
    juce::Result receiveInto (const juce::File& file);

    juce::Result result { juce::Result::ok() };
    const Order order;
    const juce::File targetFolder;
    juce::File savedFile;
    juce::String successMessage;
    SafeWebRequest request;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginLatestVersionDownloader)
};
} // namespace cmn
