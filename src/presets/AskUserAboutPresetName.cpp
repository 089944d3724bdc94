/*
 * Builds the Save As dialog: a label, a single-line name field filled with a proposed name, and an
 * Ok button. Ok and Return both read the field, close the dialog and post a save under that name
 * to the manager. The follow-up runs, with result 1, only when that save succeeded. Escape in the
 * field closes the dialog without saving.
 */
#include "presets/AskUserAboutPresetName.h"

#include "ui/FullClientDialog.h"
#include "ui/PluginLookAndFeel.h"
#include "ui/DialogParts.h"

#include <cmath>

namespace cmn
{
PluginPresetManager::AskUserAboutPresetName::AskUserAboutPresetName (PluginPresetManager& owner,
                                                                     const juce::String& proposed,
                                                                     FollowUp followUpToOwn)
    : PresetDialog (owner, buttonUnits),
      followUp (std::move (followUpToOwn)),
      proposedName (proposed)
{
    const auto& lf = *PluginLookAndFeel::getInstance();

    nameLabel.setText ("Enter name of the preset:", juce::dontSendNotification);
    nameLabel.setFont (lf.mainFont);
    nameLabel.setColour (juce::Label::textColourId, lf.textColour);
    nameLabel.setJustificationType (juce::Justification::bottomLeft);
    addAndMakeVisible (nameLabel);

    nameEditor.setMultiLine (false);
    // A zero password character makes the name show as typed.
    nameEditor.setPasswordCharacter (0);
    // The field's border and both outlines are cleared, so only its panel colour marks it out.
    nameEditor.setBorder ({ 0, 0, 0, 0 });
    nameEditor.setFont (lf.mainFont);
    nameEditor.setColour (juce::TextEditor::backgroundColourId, lf.panelColour);
    nameEditor.setColour (juce::TextEditor::textColourId, lf.textColour);
    nameEditor.setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00000000));
    nameEditor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0x00000000));
    nameEditor.setJustification (juce::Justification::centredLeft);
    nameEditor.setText (proposedName, false);

    // The proposed name is selected, so typing replaces it; Return saves as "Ok" does.
    nameEditor.setHighlightedRegion ({ 0, proposedName.length() });
    nameEditor.setSelectAllWhenFocused (true);
    nameEditor.onReturnKey = [this] { confirm(); };
    // The text editor keeps Escape to itself, so it would never reach the dialog host:
    // with the name field focused, Escape closes the dialog here as everywhere else.
    nameEditor.onEscapeKey = [this] { closeEnclosingDialog (*this); };
    FullClientDialog::takesFocusFirst (nameEditor);
    addAndMakeVisible (nameEditor);

    okButton.onClick = [this] { confirm(); };

    addButtonRow ({ &okButton });
    setSize (dialogWidth, dialogHeight);
}

PluginPresetManager::AskUserAboutPresetName::~AskUserAboutPresetName() = default;

void PluginPresetManager::AskUserAboutPresetName::confirm()
{
    const auto name = nameEditor.getText();
    // The follow-up moves into a shared pointer that the posted lambda captures, so the dialog no
    // longer holds it once Ok or Return has been handled.
    auto action = std::make_shared<FollowUp> (std::move (followUp));

    closeThenPost ([name, action] (PluginPresetManager& owner)
    {
        // The follow-up (selecting another preset) would drop what a failed save kept.
        if (! owner.saveAsNewPreset (name))
            return;

        // The follow-up hears that the modal state finished with 1 and is then released; after a
        // failed save the early return leaves it neither run nor reset here.
        if (auto* callback = action->get())
            callback->modalStateFinished (1);

        action->reset();
    });
}

void PluginPresetManager::AskUserAboutPresetName::paint (juce::Graphics& g)
{
    DialogParts::paintBackground (g);
}

void PluginPresetManager::AskUserAboutPresetName::resized()
{
    PresetDialog::resized();
    const auto area = DialogParts::getWorkArea (getWidth(), getHeight());

    // The row height is the main font's height times 1.7, rounded; a 14-pixel font gives 23.8, so
    // 24.
    const auto rowHeight = (int) std::nearbyint (PluginLookAndFeel::getInstance()->mainFont.getHeight() * 1.7f);
    const auto above = area.getHeight() - DialogParts::getButtonRowHeight (area);
    // The free space is split into four parts: one above the block, one below it, and the rest
    // between label and editor and under the editor. For example, 120 pixels above the buttons and
    // 24-pixel rows give a spare of (120 - 48) / 4 = 18.
    const auto spare = (above - 2 * rowHeight) / 4;

    // Continuing the example, the block starts 18 pixels down and is 84 high; label 24, gap 12 and
    // editor 24 leave 24 unused at its foot.
    auto block = juce::Rectangle<int> (area.getX(), area.getY() + spare, area.getWidth(), juce::jmax (0, above - 2 * spare));
    // Each jmin shrinks a row to what is left of the block, so a dialog too small for the rows
    // squeezes them instead of overflowing; jmax keeps the block from a negative height.
    nameLabel.setBounds (block.removeFromTop (juce::jmin (block.getHeight(), rowHeight)));
    block.removeFromTop (juce::jmin (block.getHeight(), rowHeight / 2));
    nameEditor.setBounds (block.removeFromTop (juce::jmin (block.getHeight(), rowHeight)));
}
} // namespace cmn
