#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrelon::test
{
class XServerInput;

/** The popup list (or menu) open now, the front-most: a modal component on the desktop
    that is no window of the program's; null when none is open. */
juce::Component* findOpenPopupList();

/** The row of an open list that shows the text; null when it shows none. */
juce::Component* findListRow (juce::Component& list, const juce::String& text);

/** Waits until a popup list is open and shows on the screen, then as long again as the
    framework's list takes no click: in its first 250 ms it takes the release of a
    button as the end of the press that opened it. The list, or null when none opened. */
juce::Component* waitForListTakingClicks (const XServerInput& screen);
} // namespace kestrelon::test
