#pragma once

#include "platform/ExternalOpener.h"

#include <juce_events/juce_events.h>

namespace kestrelon::test
{
/** Stands in for the program's opener while it lives: keeps what it was asked to
    open, in order, and answers as told. The downloader asks from its own thread, so
    the list is guarded. */
class RecordingOpener final : public cmn::ExternalOpener
{
public:
    RecordingOpener()             { cmn::ExternalOpener::setForTesting (this); }
    ~RecordingOpener() override   { cmn::ExternalOpener::setForTesting (nullptr); }

    bool open (const juce::String& target) override
    {
        const juce::ScopedLock sl (lock);
        opened.add (target);
        return target.startsWithChar ('/') ? filesOpen : pagesOpen;
    }

    /** Records at once; the answer follows on the message loop, as the real one's does. */
    void openInBackground (const juce::String& target, std::function<void (const juce::Result&)> whenKnown) override
    {
        const auto result = open (target) ? juce::Result::ok() : juce::Result::fail ("Couldn't open " + target);

        if (whenKnown != nullptr)
            juce::MessageManager::callAsync ([whenKnown, result] { whenKnown (result); });
    }

    juce::StringArray getOpened() const
    {
        const juce::ScopedLock sl (lock);
        return opened;
    }

    /** Whether a file (an absolute path), and whether a page (an address), opens. */
    bool filesOpen = true;
    bool pagesOpen = true;

private:
    juce::CriticalSection lock;
    juce::StringArray opened;
};
} // namespace kestrelon::test
