#include "ui/ModalWindows.h"

#include <map>
#include <vector>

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

/** An action waiting for the modal window in front of its target to close. */
struct Waiting
{
    juce::Component::SafePointer<juce::Component> target;
    std::function<void()> action;
};

/** What waits for each modal window, in the order it came. */
std::map<const juce::Component*, std::vector<Waiting>>& waitingFor()
{
    static std::map<const juce::Component*, std::vector<Waiting>> waiting;
    return waiting;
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

    // What waits for one window goes in the order it came: one callback for the window,
    // which the modal manager calls once the window's modal state has ended.
    auto& queue = waitingFor()[inFront];
    queue.push_back ({ &component, std::move (action) });

    if (queue.size() > 1)
        return;

    juce::ModalComponentManager::getInstance()->attachCallback (inFront, juce::ModalCallbackFunction::create ([inFront] (int)
    {
        auto waiting = std::move (waitingFor()[inFront]);
        waitingFor().erase (inFront);

        // The window that closed is let go of (deleted) first; then each looks again.
        juce::MessageManager::callAsync ([waiting = std::move (waiting)]
        {
            for (const auto& w : waiting)
                if (w.target != nullptr)
                    callWhenNoneInFront (*w.target, w.action);
        });
    }));
}

void ModalWindows::closeMenus()
{
    juce::PopupMenu::dismissAllActiveMenus();
}
} // namespace cmn
