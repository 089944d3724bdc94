#pragma once

#include "platform/ExternalOpener.h"

#include <vector>

namespace kestrelon::test
{
/** Stands in for xdg-open while it lives: records what would have been opened and
    answers as told. */
class RecordingOpener  : public cmn::ExternalOpener
{
public:
    RecordingOpener()    { cmn::ExternalOpener::setForTesting (this); }
    ~RecordingOpener() override    { cmn::ExternalOpener::setForTesting (nullptr); }

    bool open (const juce::String& target) override
    {
        const juce::ScopedLock sl (lock);
        opened.push_back (target);
        return target.startsWithChar ('/') ? filesOpen : true;
    }

    std::vector<juce::String> getOpened() const
    {
        const juce::ScopedLock sl (lock);
        return opened;
    }

    /** Whether a file (an absolute path) opens; pages always do. */
    bool filesOpen = true;

private:
    juce::CriticalSection lock;
    std::vector<juce::String> opened;
};
} // namespace kestrelon::test
