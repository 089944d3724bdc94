#pragma once

#include <juce_core/juce_core.h>

namespace cmn
{
/** The folder that holds the user's application settings: $XDG_CONFIG_HOME when it
    names an absolute path, otherwise ~/.config (the XDG base-directory rule). */
juce::File getUserConfigFolder();
} // namespace cmn
