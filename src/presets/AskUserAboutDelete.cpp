#include "presets/AskUserAboutDelete.h"

#include "presets/PresetFiles.h"
#include "ui/DialogParts.h"

namespace cmn
{
PluginPresetManager::AskUserAboutDelete::AskUserAboutDelete (PluginPresetManager& owner, const juce::String& uidToDelete)
    : PresetDialog (owner, buttonUnits),
      uid (uidToDelete)
{
    PresetListEntry entry;

    if (owner.getPresetList().findPresetByUid (uid, entry))
        presetName = PresetFiles::dropControlCharacters (entry.presetName);

    okButton.onClick = [this]
    {
        closeThenPost ([presetUid = uid] (PluginPresetManager& target) { target.deletePreset (presetUid); });
    };

    addButtonRow ({ &okButton });
    setSize (dialogWidth, dialogHeight);
}

PluginPresetManager::AskUserAboutDelete::~AskUserAboutDelete() = default;

juce::String PluginPresetManager::AskUserAboutDelete::getQuestion() const
{
    return juce::String ("Do you want to delete preset 'PRS'?").replace ("PRS", presetName);
}

void PluginPresetManager::AskUserAboutDelete::paint (juce::Graphics& g)
{
    DialogParts::paintQuestion (g, getWidth(), getHeight(), getQuestion(), 2, 1.0f);
}
} // namespace cmn
