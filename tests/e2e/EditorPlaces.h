#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kestrelon::e2e
{
/** The editor as the end-to-end tests find it on screen: its size on a first start,
    places in it (editor coordinates) and the colours they show. */
inline constexpr int editorWidth = 973;
inline constexpr int editorHeight = 600;

/** The toolbar's menu button at its left end, and an empty stretch of the toolbar that
    an overlay dialog's veil lightens and the side panel's click-catcher darkens. */
inline const juce::Point<int> menuButton { 21, 15 };
inline const juce::Point<int> emptyToolbarSpot { 900, 15 };

/** The toolbar's "save as" button, and a point of the red input-muted notice, left
    of its icon. */
inline const juce::Point<int> saveAsButton { 159, 15 };
inline const juce::Point<int> noticeFill { 836, 15 };

/** The side panel (250 wide, sliding in from the left): a place in its content below
    the menu's rows, and one by its inner edge, covered only once it is all in. */
inline const juce::Point<int> insideSidePanel { 120, 400 };
inline const juce::Point<int> sidePanelInnerEdge { 245, 400 };

/** The main menu's rows in the open side panel, under its 60-pixel header, 44 pixels each. */
enum Row { audioSettingsRow, resetRow, presetFolderRow, updateRow, aboutRow, quitRow };

inline juce::Point<int> menuRow (int row)   { return { 125, 60 + 44 * row + 22 }; }

/** The about box (400 x 380) centred in the editor: a point of its empty bottom band. */
inline const juce::Point<int> aboutBoxBottom { (editorWidth - 400) / 2 + 200, (editorHeight - 380) / 2 + 370 };

/** The level knob's centre: the pedal face sits at (60, 30) with the default centre,
    the knob at (726, 70) on it, its frame centred at (37, 36). */
inline const juce::Point<int> levelKnobCentre { 60 + 726 + 37, 30 + 70 + 36 };

inline const juce::Colour editorBackground { 0xff0e1621 };
inline const juce::Colour toolbarColour { 0xff17212b };
inline const juce::Colour menuBackground { 0xff17212b };    // the side panel's content
} // namespace kestrelon::e2e
