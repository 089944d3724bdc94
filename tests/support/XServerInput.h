#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace kestrelon::test
{
/**
    A person's mouse and keyboard on the test's X display: the events go to the X
    server (through its XTest extension), which hands them to whichever window it
    finds under the pointer or holding the input focus, as it does for a person. So
    they take every route the program's own events take, the window manager's part
    and the server's focus included, which events handed to a window's peer skip.

    The events reach the program when its message loop runs next; a test waits on
    the state they lead to.
*/
class XServerInput
{
public:
    /** Connects to the display named by DISPLAY. */
    XServerInput();
    ~XServerInput();

    /** True when there is a display with the XTest extension to send events to. */
    bool isAvailable() const noexcept;

    /** True once the component's window is mapped and viewable on the server: from then
        on a click there reaches it. */
    bool isOnScreen (const juce::Component& component) const;

    /** True while the component's window holds the server's input focus: keys go there. */
    bool hasInputFocus (const juce::Component& component) const;

    /** Moves the pointer to a point of the screen and clicks the left button there. */
    void click (juce::Point<int> screenPosition);

    /** Clicks a point of a component that shows on the screen. */
    void click (const juce::Component& component, juce::Point<int> inComponent);

    /** Clicks the middle of a component that shows on the screen. */
    void clickCentreOf (const juce::Component& component);

    /** Presses and releases a key, named as X names its key symbol ("Return", "Escape"). */
    void key (const char* keySymbolName);

private:
    struct Connection;
    std::unique_ptr<Connection> connection;

    JUCE_DECLARE_NON_COPYABLE (XServerInput)
};
} // namespace kestrelon::test
