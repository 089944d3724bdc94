#pragma once

#include <juce_core/juce_core.h>

namespace cmn
{
/** Opens a web page, a folder or a file with the desktop's own handler.

    Every page and folder the program opens goes through here. The default opener
    starts `xdg-open` with an argument list (never through a shell), so an address
    or a path can only ever be the one argument it is. Tests install a recording
    opener in its place. */
class ExternalOpener
{
public:
    virtual ~ExternalOpener() = default;

    /** Opens an http(s) address or an absolute path; false when the target is
        refused or the handler could not be started. */
    virtual bool open (const juce::String& target) = 0;

    /** The opener in use: a test's, when one is installed, else xdg-open. */
    static ExternalOpener& get();

    /** Installs an opener for tests; nullptr puts the xdg-open one back. The caller
        keeps ownership and must uninstall it before it goes. */
    static void setForTesting (ExternalOpener* opener) noexcept;

    /** True for what open() accepts: an absolute path, or an http or https address.
        A target that could read as an option (a leading '-') is refused. */
    static bool isAcceptableTarget (const juce::String& target);
};

/** Shorthand for ExternalOpener::get().open (target). */
bool openExternally (const juce::String& target);
} // namespace cmn
