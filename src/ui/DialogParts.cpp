/*
 * Computes the fixed-margin layout of the small overlay dialogs and paints their question form.
 * Each rectangle is worked out from the dialog size alone and clamped, so a tiny dialog gives
 * empty sizes rather than negative ones. paintQuestion builds on paintQuestionDisc, which builds
 * on paintIcon, so the background is painted once under the icon and the text.
 */
#include "ui/DialogParts.h"

#include "ui/PluginLookAndFeel.h"

namespace cmn::DialogParts
{
namespace
{
constexpr int margin = 10;
constexpr int buttonRowHeight = 24;
constexpr int questionBottomBand = 40;

/** The question dialogs' area above their button band. */
juce::Rectangle<int> getQuestionArea (int width, int height)
{
    // Reserves the bottom band of 40 (or the whole height, when that is smaller) plus both
    // margins; a 300 by 150 dialog gives (10, 10, 280, 90).
    return { margin, margin, juce::jmax (0, width - 2 * margin),
             juce::jmax (0, height - juce::jmin (height, questionBottomBand) - 2 * margin) };
}
} // namespace

juce::Rectangle<int> getWorkArea (int width, int height)
{
    return { margin, margin, juce::jmax (0, width - 2 * margin), juce::jmax (0, height - 2 * margin) };
}

int getButtonRowHeight (juce::Rectangle<int> workArea)
{
    return juce::jmin (workArea.getHeight(), buttonRowHeight);
}

void layoutButtonRow (juce::Rectangle<int> workArea, int unitDivisor,
                      const juce::Array<juce::Component*>& buttons, int leadingUnits)
{
    auto row = workArea.removeFromBottom (getButtonRowHeight (workArea));
    // Integer division, so any remainder of the row's width stays unused at the right; unitDivisor
    // must not be 0. With a row 280 wide and a divisor of 14, the unit is 20 and two buttons land
    // at 40..100 and 120..180.
    const auto unit = row.getWidth() / unitDivisor;

    row.removeFromLeft (leadingUnits * unit);
    auto first = true;

    for (auto* button : buttons)
    {
        if (! first)
            row.removeFromLeft (unit);

        button->setBounds (row.removeFromLeft (3 * unit));
        first = false;
    }
}

juce::Rectangle<int> getQuestionIconArea (int width, int height)
{
    const auto area = getQuestionArea (width, height);
    const auto side = juce::jmin (area.getWidth(), area.getHeight());
    // For a 280 by 90 question area, the side is 90 and the inset 15, which puts a 60 by 60 icon
    // at (25, 25).
    const auto inset = area.getHeight() / 6;

    return { area.getX() + inset, area.getY() + inset,
             juce::jmax (0, side - 2 * inset), juce::jmax (0, area.getHeight() - 2 * inset) };
}

juce::Rectangle<int> getQuestionTextArea (int width, int height)
{
    const auto area = getQuestionArea (width, height);
    const auto side = juce::jmin (area.getWidth(), area.getHeight());

    // The text starts right of the icon's square and ends at the right margin; a 300 by 150 dialog
    // gives (100, 30, 190, 50).
    return { margin + side, 30, juce::jmax (0, area.getWidth() - side), juce::jmax (0, area.getHeight() - 40) };
}

void paintBackground (juce::Graphics& g)
{
    g.fillAll (PluginLookAndFeel::getInstance()->windowBackgroundColour);
}

void paintIcon (juce::Graphics& g, int width, int height, juce::MessageBoxIconType type)
{
    paintBackground (g);
    PluginLookAndFeel::drawAlertIcon (g, type, getQuestionIconArea (width, height).toFloat());
}

void paintQuestionDisc (juce::Graphics& g, int width, int height)
{
    paintIcon (g, width, height, juce::MessageBoxIconType::QuestionIcon);
}

void paintQuestion (juce::Graphics& g, int width, int height, const juce::String& text,
                    int maximumLines, float minimumHorizontalScale)
{
    paintQuestionDisc (g, width, height);

    const auto& lf = *PluginLookAndFeel::getInstance();
    g.setColour (lf.textColour);
    g.setFont (lf.mainFont);
    g.drawFittedText (text, getQuestionTextArea (width, height), juce::Justification::centredLeft,
                      maximumLines, minimumHorizontalScale);
}
} // namespace cmn::DialogParts
