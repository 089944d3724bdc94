/*
 * Chooses the opener in use: a test's when one is installed, else one static XdgOpener made on
 * first use. It also decides which targets are acceptable.
 */
#include "platform/ExternalOpener.h"

#include "platform/XdgOpener.h"

#include <atomic>

namespace cmn
{
namespace
{
// Atomic so a test may install or remove its opener while another thread calls get().
std::atomic<ExternalOpener*> testOpener { nullptr };
} // namespace

ExternalOpener& ExternalOpener::get()
{
    if (auto* opener = testOpener.load())
        return *opener;

    static XdgOpener xdgOpener;
    return xdgOpener;
}

void ExternalOpener::setForTesting (ExternalOpener* opener) noexcept
{
    testOpener.store (opener);
}

bool ExternalOpener::isAcceptableTarget (const juce::String& target)
{
    // A leading '-' could be read as an option by the program that receives the target.
    if (target.isEmpty() || target.startsWithChar ('-'))
        return false;

    if (target.startsWithChar ('/'))
        return true;

    const auto lower = target.toLowerCase();
    return (lower.startsWith ("https://") || lower.startsWith ("http://")) && ! target.containsAnyOf (" \t\r\n");
}

bool openExternally (const juce::String& target)
{
    return ExternalOpener::get().open (target);
}

void openExternallyInBackground (const juce::String& target)
{
    ExternalOpener::get().openInBackground (target, [] (const juce::Result& result)
    {
        if (result.failed())
            juce::Logger::writeToLog (result.getErrorMessage());
    });
}
} // namespace cmn
