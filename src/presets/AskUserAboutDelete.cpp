/*
 * Asks the user to confirm the deletion of one preset. Ok closes the dialog and posts a delete of
 * the file captured when the dialog was built, so the file deleted is the one named in the
 * question even if the list changes meanwhile.
 */
#include "presets/AskUserAboutDelete.h"

#include "presets/PresetFiles.h"
#include "ui/DialogParts.h"

namespace cmn
{
PluginPresetManager::AskUserAboutDelete::AskUserAboutDelete (PluginPresetManager& owner, const PresetListEntry& preset)
    : PresetDialog (owner, buttonUnits),
      presetFile (preset.presetFile),
      presetName (PresetFiles::dropControlCharacters (preset.presetName))
{
    okButton.onClick = [this]
    {
        closeThenPost ([file = presetFile] (PluginPresetManager& target) { target.deletePreset (file); });
    };

    addButtonRow ({ &okButton });
    setSize (dialogWidth, dialogHeight);
}

PluginPresetManager::AskUserAboutDelete::~AskUserAboutDelete() = default;

juce::String PluginPresetManager::AskUserAboutDelete::getQuestion() const
{
    // Only the template's placeholder is replaced; the inserted name is not scanned again, so it
    // shows exactly as stored after control characters are dropped.
    return juce::String ("Do you want to delete preset 'PRS'?").replace ("PRS", presetName);
}

void PluginPresetManager::AskUserAboutDelete::paint (juce::Graphics& g)
{
    DialogParts::paintQuestion (g, getWidth(), getHeight(), getQuestion(), 2, 1.0f);
}
} // namespace cmn
