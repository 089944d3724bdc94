#pragma once

#include "platform/ExternalOpener.h"

namespace cmn
{
/** The desktop's opener: `xdg-open` with the target as its one argument.

    xdg-open runs as the grandchild of the program, under a watching child that
    tells how it went: xdg-open could not be started (a close-on-exec pipe from the
    grandchild carries exec's error), it ended with a status other than 0 within
    the handler wait, or it ended well or still runs after the wait (a handler that
    stays, such as a browser started in the foreground), which counts as opened.
    The watching child is always reaped; a handler still running is left to the
    system, which reaps it, so no zombie stays behind. */
class XdgOpener final : public ExternalOpener
{
public:
    static constexpr int defaultHandlerWaitMs = 3000;

    explicit XdgOpener (int handlerWaitMs = defaultHandlerWaitMs);

    bool open (const juce::String& target) override;
    void openInBackground (const juce::String& target,
                           std::function<void (const juce::Result&)> whenKnown) override;

    /** open(), with the failure's text. */
    juce::Result openAndWait (const juce::String& target);

private:
    const int handlerWaitMs;

    JUCE_DECLARE_NON_COPYABLE (XdgOpener)
};
} // namespace cmn
