#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The parts the small overlay dialogs share (the preset questions and name entry,
    the program's messages): their working area and button row, and the question
    layout with its icon. */
namespace cmn::DialogParts
{
/** The dialogs' working area: the whole dialog less 10 pixels on every side. */
juce::Rectangle<int> getWorkArea (int width, int height);

/** The height of the button row at the bottom of the working area. */
int getButtonRowHeight (juce::Rectangle<int> workArea);

/** Lays the buttons out along the bottom of the working area: with the unit
    workArea.width / unitDivisor, a gap of leadingUnits units, then each button 3
    units wide with one unit between them, each limited to what is left of the row. */
void layoutButtonRow (juce::Rectangle<int> workArea, int unitDivisor,
                      const juce::Array<juce::Component*>& buttons, int leadingUnits = 2);

/** A question dialog's icon rectangle (the disc) and text rectangle for a dialog size. */
juce::Rectangle<int> getQuestionIconArea (int width, int height);
juce::Rectangle<int> getQuestionTextArea (int width, int height);

/** Fills the dialog with the window background. */
void paintBackground (juce::Graphics& g);

/** Paints a message or question dialog without its text: the background and, in the
    icon area, the look-and-feel's alert icon of the type (a teal disc with a question
    mark cut out of it for a question, a red triangle with "!" for a warning). */
void paintIcon (juce::Graphics& g, int width, int height, juce::MessageBoxIconType type);

/** Paints a question dialog without its text: paintIcon with the question disc. */
void paintQuestionDisc (juce::Graphics& g, int width, int height);

/** Paints a question dialog: the disc, and the text fitted beside it. */
void paintQuestion (juce::Graphics& g, int width, int height, const juce::String& text,
                    int maximumLines, float minimumHorizontalScale);
} // namespace cmn::DialogParts
