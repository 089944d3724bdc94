/*
 * Asks the component only on first use or once keptForMs has passed; unsigned subtraction survives
 * counter wrap.
 */
#include "editor/ShowingCheck.h"

namespace cmn
{
bool ShowingCheck::isShowing (const juce::Component& component)
{
    const auto now = juce::Time::getMillisecondCounter();

    if (! asked || now - askedAt >= keptForMs)
    {
        showing = component.isShowing();
        asked = true;
        askedAt = now;
    }

    return showing;
}
} // namespace cmn
