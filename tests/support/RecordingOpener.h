#pragma once

#include "platform/ExternalOpener.h"

#include <juce_core/juce_core.h>

namespace kestrelon::test
{
/** Stands in for the program's opener while it lives and keeps what it was asked
    to open, in order. */
class RecordingOpener final : public cmn::ExternalOpener
{
public:
    RecordingOpener()             { cmn::ExternalOpener::setForTesting (this); }
    ~RecordingOpener() override   { cmn::ExternalOpener::setForTesting (nullptr); }

    bool open (const juce::String& target) override
    {
        opened.add (target);
        return true;
    }

    juce::StringArray opened;
};
} // namespace kestrelon::test
