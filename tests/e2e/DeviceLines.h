#pragma once

#include <juce_core/juce_core.h>

namespace kestrelon::e2e
{
// Parts of what the program logs (its standard error, in the test's app.log) about its
// audio device, and shows the player.
inline const juce::String noDeviceLine ("No audio device could be opened");
inline const juce::String deviceStoppedLine ("has stopped, so nothing is heard");
inline const juce::String deviceBackLine ("is back and plays again as before.");
inline const juce::String notOpenedAgainLine ("could not be opened again");
inline const juce::String waitsForServerLine ("Once the JACK server runs, the program opens it by itself.");
} // namespace kestrelon::e2e
