#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace cmn
{
/**
    The windows that take every key and click while they are open: the program's
    modal windows. One is either an overlay dialog drawn over a window's content
    (FullClientDialog) or a window of its own (an alert, the new-version window, the
    download's progress window). What the player sees in front is what acts: a
    message that comes while a modal window is open waits until it has closed, and a
    dialog does not open behind one.

    A popup list or menu is modal too, but it is no such window: a modal window that
    opens closes every open list and menu first (closeMenus), so nothing picked in
    them acts behind it.

    Message thread only.
*/
class ModalWindows
{
public:
    /** The front-most modal window in front of the component: a window of its own, or
        a dialog over the component's window; null when the component is in front
        itself (in the front-most modal window, or with none open). */
    static juce::Component* findInFront (const juce::Component& component);

    /** True when the modal window in front of the component is a window of its own
        (not an overlay dialog): one that lets nothing through to the component. */
    static bool isWindowOfItsOwnInFront (const juce::Component& component);

    /** Runs the action now when no modal window is in front of the component;
        otherwise one message-loop turn after the one in front has closed, looking
        again then (so it also waits for one that opened meanwhile). It never runs once
        the component has gone. */
    static void callWhenNoneInFront (juce::Component& component, std::function<void()> action);

    /** Closes every open popup list and menu, picking nothing. A modal window calls it
        as it opens. */
    static void closeMenus();
};
} // namespace cmn
