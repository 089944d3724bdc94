#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace cmn::PresetDialogParts
{
/** The dialogs' working area: the whole dialog less 10 pixels on every side. */
juce::Rectangle<int> getWorkArea (int width, int height);

/** The height of the button row at the bottom of the working area. */
int getButtonRowHeight (juce::Rectangle<int> workArea);

/** Lays the buttons out along the bottom of the working area: with the unit
    workArea.width / unitDivisor, a gap of 2 units, then each button 3 units wide
    with one unit between them, each limited to what is left of the row. */
void layoutButtonRow (juce::Rectangle<int> workArea, int unitDivisor, const juce::Array<juce::Component*>& buttons);

/** The question dialogs' icon rectangle and text rectangle for a dialog size. */
juce::Rectangle<int> getQuestionIconArea (int width, int height);
juce::Rectangle<int> getQuestionTextArea (int width, int height);

/** Paints a question dialog: the background, a teal disc with a question mark cut
    out of it, and the text fitted beside it. */
void paintQuestion (juce::Graphics& g, int width, int height, const juce::String& text,
                    int maximumLines, float minimumHorizontalScale);

/** Fills the dialog with the window background. */
void paintBackground (juce::Graphics& g);
} // namespace cmn::PresetDialogParts
