#pragma once

#include <juce_core/juce_core.h>

#include <map>

namespace kestrelon::e2e
{
/** The processor state block holding the given normalised parameter values (the
    others at their defaults), as the settings file's "filterState" holds it. */
juce::String makeFilterState (const std::map<juce::String, float>& values);

/** The normalised value of every parameter that a stored "filterState" restores. */
std::map<juce::String, float> readFilterState (const juce::String& text);

/** The uid of the current preset that a stored "filterState" restores. */
juce::String readPresetUid (const juce::String& text);
} // namespace kestrelon::e2e
