/*
 * Finds the open popup list among the modal components, a row of it by its accessibility title,
 * and waits until a shown list accepts clicks.
 */
#include "support/PopupLists.h"

#include "support/MessageLoop.h"
#include "support/XServerInput.h"

namespace kestrelon::test
{
juce::Component* findOpenPopupList()
{
    const auto& modalManager = *juce::ModalComponentManager::getInstance();

    // The first modal component on the desktop that is not a top-level window counts as the list.
    for (int i = 0; i < modalManager.getNumModalComponents(); ++i)
        if (auto* modal = modalManager.getModalComponent (i);
            modal->isOnDesktop() && dynamic_cast<juce::TopLevelWindow*> (modal) == nullptr)
            return modal;

    return nullptr;
}

juce::Component* findListRow (juce::Component& list, const juce::String& text)
{
    // Only direct children are searched, matched by exact title.
    for (auto* row : list.getChildren())
        if (auto* handler = row->getAccessibilityHandler(); handler != nullptr && handler->getTitle() == text)
            return row;

    return nullptr;
}

juce::Component* waitForListTakingClicks (const XServerInput& screen)
{
    juce::Component* list = nullptr;

    if (! runMessageLoopUntil ([&] { return (list = findOpenPopupList()) != nullptr && screen.isOnScreen (*list); }))
        return nullptr;

    // The list's own rule, counted from when it showed (later than it started counting).
    constexpr juce::uint32 releaseIgnoredMs = 250;
    // Counted from when the list was first seen on screen, so the wait is at least as long as the
    // list's own.
    const auto shown = juce::Time::getMillisecondCounter();
    runMessageLoopUntil ([shown] { return juce::Time::getMillisecondCounter() > shown + releaseIgnoredMs; });

    // Null when the list closed or another took its place during the wait.
    return findOpenPopupList() == list ? list : nullptr;
}
} // namespace kestrelon::test
