#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace kestrelon::test
{
/** True when an X display is there to put windows on. */
inline bool hasDisplay()
{
    return std::getenv ("DISPLAY") != nullptr
        && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

/**
    Puts a component on the desktop as a window of its own and feeds it mouse and
    key events through its window peer, so they take the framework's real routes:
    hit testing, modal blocking, focus and key bubbling.
*/
class DesktopEvents
{
public:
    explicit DesktopEvents (juce::Component& windowContent)
        : component (windowContent)
    {
        component.setVisible (true);
        component.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    }

    ~DesktopEvents()
    {
        component.removeFromDesktop();
    }

    juce::ComponentPeer& peer() const    { return *component.getPeer(); }

    void move (juce::Point<int> position)     { send (position, {}); }
    void press (juce::Point<int> position)    { send (position, juce::ModifierKeys::leftButtonModifier); }
    void release (juce::Point<int> position)  { send (position, {}); }

    void click (juce::Point<int> position)
    {
        move (position);
        press (position);
        release (position);
        // Keep the next click apart from this one, so it never counts as a double-click.
        time += 1000;
    }

    void drag (juce::Point<int> from, juce::Point<int> to)
    {
        move (from);
        press (from);
        send (from + (to - from) / 2, juce::ModifierKeys::leftButtonModifier);
        send (to, juce::ModifierKeys::leftButtonModifier);
        release (to);
        time += 1000;
    }

    bool key (const juce::KeyPress& keyPress)
    {
        return peer().handleKeyPress (keyPress);
    }

private:
    void send (juce::Point<int> position, juce::ModifierKeys modifiers)
    {
        time += 20;
        peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position.toFloat(), modifiers,
                                 juce::MouseInputSource::defaultPressure,
                                 juce::MouseInputSource::defaultOrientation, time);
    }

    juce::Component& component;
    juce::int64 time = juce::Time::currentTimeMillis();
};
} // namespace kestrelon::test
