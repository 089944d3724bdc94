#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace cmn
{
/**
    The control that quits the program (the main window's close button) works whatever
    modal window or dialog is open, so that the player can always quit: every modal
    window of the program (the overlay dialogs, the new-version window, the alert
    windows the look-and-feel makes, the download's progress window among them) lets
    the events of a marked control through. The quit then closes them all.

    Message thread only.
*/
class QuitControl
{
public:
    /** Marks the control (not its children) as the one that quits. */
    static void mark (juce::Component& control);

    /** True for a marked control: what a modal window's canModalEventBeSentToComponent
        lets through. */
    static bool isMarked (const juce::Component* component);
};
} // namespace cmn
