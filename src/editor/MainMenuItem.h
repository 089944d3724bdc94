#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace cmn
{
/** One entry of the main menu: the label shown and what choosing it does. */
struct MainMenuItem
{
    juce::String text;
    std::function<void()> action;
};
} // namespace cmn
