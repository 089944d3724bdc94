#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace cmn
{
/** Opens a web page, a folder or a file with the desktop's own handler.

    Every page and folder the program opens goes through here. The default opener
    (XdgOpener) starts `xdg-open` with an argument list (never through a shell), so
    an address or a path can only ever be the one argument it is. Tests install a
    recording opener in its place.

    Whether the handler opened the target is known only after a few seconds: open()
    waits for that and is for a background thread that needs the answer (the
    installer downloader, which falls back to the folder's page); openInBackground()
    returns at once and tells the answer later on the message thread, for the
    menus, links and banners, which the player clicks on the message thread. */
class ExternalOpener
{
public:
    virtual ~ExternalOpener() = default;

    /** Opens an http(s) address or an absolute path and waits for the answer: false
        when the target is refused, the handler could not be started or it failed.
        Blocks for up to a few seconds: never call it on the message thread. */
    virtual bool open (const juce::String& target) = 0;

    /** Starts opening the target and returns at once. Once the answer is known,
        `whenKnown` is called on the message thread with ok or the failure's text
        (needs a running message loop). */
    virtual void openInBackground (const juce::String& target,
                                   std::function<void (const juce::Result&)> whenKnown) = 0;

    /** The opener in use: a test's, when one is installed, else xdg-open. */
    static ExternalOpener& get();

    /** Installs an opener for tests; nullptr puts the xdg-open one back. The caller
        keeps ownership and must uninstall it before it goes. */
    static void setForTesting (ExternalOpener* opener) noexcept;

    /** True for what open() accepts: an absolute path, or an http or https address.
        A target that could read as an option (a leading '-') is refused. */
    static bool isAcceptableTarget (const juce::String& target);
};

/** ExternalOpener::get().open (target): waits for the answer; not for the message thread. */
bool openExternally (const juce::String& target);

/** Opens the target in the background with ExternalOpener::get(), for the message
    thread; a failure is written to the log when it is known. */
void openExternallyInBackground (const juce::String& target);
} // namespace cmn
