/*
 * Implements the shared base of the preset dialogs. The constructor wires Cancel to close the
 * dialog, a subclass calls addButtonRow with its own buttons so Cancel ends the row, and resized
 * lays that row out. Confirming buttons go through closeThenPost, which takes the dialog's one
 * answer and defers the action to the message loop.
 */
#include "presets/PresetDialog.h"

#include "ui/FullClientDialog.h"
#include "ui/DialogParts.h"

namespace cmn
{
PresetDialog::PresetDialog (PluginPresetManager& owner, int units)
    : manager (&owner),
      unitDivisor (units)
{
    cancelButton.onClick = [this] { closeEnclosingDialog (*this); };
}

PresetDialog::~PresetDialog() = default;

void PresetDialog::addButtonRow (std::initializer_list<juce::TextButton*> buttonsBeforeCancel)
{
    for (auto* button : buttonsBeforeCancel)
        rowButtons.add (button);

    rowButtons.add (&cancelButton);

    for (auto* button : rowButtons)
        addAndMakeVisible (button);
}

void PresetDialog::closeThenPost (std::function<void (PluginPresetManager&)> action)
{
    if (! acceptDialogAnswer (*this))
        return;

    // The weak reference is captured by copy, not this, so the posted action never touches the
    // dialog, which may be gone by then.
    juce::MessageManager::callAsync ([weakManager = manager, action = std::move (action)]
    {
        if (weakManager != nullptr)
            action (*weakManager);
    });
}

void PresetDialog::resized()
{
    DialogParts::layoutButtonRow (DialogParts::getWorkArea (getWidth(), getHeight()), unitDivisor,
                                        rowButtons);
}
} // namespace cmn
