#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>

namespace kestrelon::e2e
{
/** The processor state block holding the given normalised parameter values (the
    others at their defaults) and the editor's size (-1 for none), as the settings
    file's "filterState" holds it. */
juce::String makeFilterState (const std::map<juce::String, float>& values,
                              juce::Point<int> editorSize = { -1, -1 });

/** The normalised value of every parameter that a stored "filterState" restores. */
std::map<juce::String, float> readFilterState (const juce::String& text);

/** The uid of the current preset that a stored "filterState" restores. */
juce::String readPresetUid (const juce::String& text);
} // namespace kestrelon::e2e
