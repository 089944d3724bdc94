#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

namespace cmn
{
/** Runs an action on a component one message-loop turn later, if the component still
    exists then: for work that may delete what is calling (a click that closes its own
    panel), or that must wait for the current event to end. Message thread only. */
template <typename ComponentType, typename Action>
void postSafely (ComponentType& component, Action action)
{
    juce::MessageManager::callAsync ([target = juce::Component::SafePointer<ComponentType> (&component),
                                      action = std::move (action)]() mutable
    {
        if (target != nullptr)
            action (*target);
    });
}
} // namespace cmn
