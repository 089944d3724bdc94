#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace cmn
{
/** The small painted cross that closes or removes what it sits on (the overlay
    dialogs and the promotion bar). Its owner gives it bounds and an onClick action.
*/
class DismissButton : public juce::Button
{
public:
    DismissButton();

protected:
    using juce::Button::clicked;
    void clicked() override;
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    juce::Path crossShape;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DismissButton)
};

} // namespace cmn
