/*
 * Builds the question asked before switching presets while the current one has unsaved changes.
 * The target is looked up by item id once, at construction, and kept as a list entry. Yes closes
 * the dialog and posts save-then-select to the manager. No selects the target through the combo,
 * found again in the list as it is now, once the dialog host accepts the answer.
 */
#include "presets/AskUserAboutSaveChanges.h"

#include "ui/FullClientDialog.h"
#include "ui/DialogParts.h"

namespace cmn
{
PluginPresetManager::AskUserAboutSaveChanges::AskUserAboutSaveChanges (PluginPresetManager& owner,
                                                                       int targetId, bool asNew)
    : PresetDialog (owner, buttonUnits),
      presetCombo (owner.getPresetCombo()),
      saveAsNew (asNew)
{
    owner.getPresetList().findPresetByItemId (targetId, target);

    yesButton.onClick = [this] { answerYes(); };
    noButton.onClick = [this] { answerNo(); };

    // Return answers "Yes" at once, as "Ok" in a message.
    FullClientDialog::takesFocusFirst (yesButton);
    addButtonRow ({ &yesButton, &noButton });
    setSize (dialogWidth, dialogHeight);
}

PluginPresetManager::AskUserAboutSaveChanges::~AskUserAboutSaveChanges() = default;

juce::String PluginPresetManager::AskUserAboutSaveChanges::getQuestion() const
{
    return saveAsNew ? "Do you want to save changes as a new preset?" : "Do you want to save changes?";
}

void PluginPresetManager::AskUserAboutSaveChanges::answerYes()
{
    closeThenPost ([preset = target, asNew = saveAsNew] (PluginPresetManager& owner)
    {
        owner.saveChangesThenSelect (preset, asNew);
    });
}

void PluginPresetManager::AskUserAboutSaveChanges::answerNo()
{
    // When the host does not accept the answer, nothing is selected.
    if (! acceptDialogAnswer (*this))
        return;

    PresetListEntry entry;
    // The combo sits behind a safe pointer and may already be deleted, so the combo and the
    // manager are both checked before the target is chosen.
    auto* combo = presetCombo.getComponent();

    if (combo != nullptr && manager != nullptr && manager->getPresetList().findSamePreset (target, entry))
        combo->chooseItem (entry.itemId);
}

void PluginPresetManager::AskUserAboutSaveChanges::paint (juce::Graphics& g)
{
    DialogParts::paintQuestion (g, getWidth(), getHeight(), getQuestion(), 1, 0.0f);
}
} // namespace cmn
