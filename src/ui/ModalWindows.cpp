#include "ui/ModalWindows.h"

namespace cmn
{
namespace
{
/** A modal component that the player sees as a window in front of the component: a
    window of its own, or one drawn inside the component's window. A popup menu is a
    window of its own on the desktop but no top-level window. */
bool isWindowInFrontOf (const juce::Component& modal, const juce::Component& component)
{
    return dynamic_cast<const juce::TopLevelWindow*> (&modal) != nullptr
        || modal.getTopLevelComponent() == component.getTopLevelComponent();
}
} // namespace

juce::Component* ModalWindows::findInFront (const juce::Component& component)
{
    const auto& modalManager = *juce::ModalComponentManager::getInstance();

    // Front-most first.
    for (int i = 0; i < modalManager.getNumModalComponents(); ++i)
    {
        auto* modal = modalManager.getModalComponent (i);

        if (modal == &component || modal->isParentOf (&component))
            return nullptr;

        if (isWindowInFrontOf (*modal, component))
            return modal;
    }

    return nullptr;
}

bool ModalWindows::isWindowOfItsOwnInFront (const juce::Component& component)
{
    return dynamic_cast<juce::TopLevelWindow*> (findInFront (component)) != nullptr;
}

void ModalWindows::callWhenNoneInFront (juce::Component& component, std::function<void()> action)
{
    auto* inFront = findInFront (component);

    if (inFront == nullptr)
    {
        action();
        return;
    }

    auto lookAgain = [target = juce::Component::SafePointer<juce::Component> (&component),
                      action = std::move (action)] (int)
    {
        // The window that closed is let go of (deleted) first.
        juce::MessageManager::callAsync ([target, action]
        {
            if (target != nullptr)
                callWhenNoneInFront (*target, action);
        });
    };

    juce::ModalComponentManager::getInstance()->attachCallback (inFront, juce::ModalCallbackFunction::create (std::move (lookAgain)));
}

void ModalWindows::closeMenus()
{
    juce::PopupMenu::dismissAllActiveMenus();
}
} // namespace cmn
