#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace cmn
{
//==============================================================================
/**
    Whether a component's window is on screen (not minimised), for a display that
    animates: asking the window system costs a round trip to the X server, so the
    answer is kept for half a second. A window shown again is drawn at once, and the
    display tells this check so from its paint, so it animates again without waiting.
*/
class ShowingCheck
{
public:
    static constexpr juce::uint32 keptForMs = 500;

    /** The component's isShowing(), asked again once the kept answer is old. */
    bool isShowing (const juce::Component& component);

    /** The component was just drawn: its window is on screen. */
    void drawn() noexcept   { showing = true; }

private:
    bool showing = false;
    bool asked = false;
    juce::uint32 askedAt = 0;
};
} // namespace cmn
