#include "presets/AskUserAboutDelete.h"

#include "editor/FullClientDialog.h"
#include "presets/PresetFiles.h"
#include "ui/DialogParts.h"

namespace cmn
{
namespace
{
constexpr int dialogWidth = 500;
constexpr int dialogHeight = 180;
constexpr int buttonUnits = 11;
} // namespace

PluginPresetManager::AskUserAboutDelete::AskUserAboutDelete (PluginPresetManager& owner, const juce::String& uidToDelete)
    : manager (&owner),
      uid (uidToDelete)
{
    PresetListEntry entry;

    if (owner.findPresetByUid (uid, entry))
        presetName = PresetFiles::dropControlCharacters (entry.preset_name);

    okButton.onClick = [this]
    {
        closeEnclosingDialog (*this);

        juce::MessageManager::callAsync ([weakManager = manager, presetUid = uid]
        {
            if (weakManager != nullptr)
                weakManager->deletePreset (presetUid);
        });
    };
    addAndMakeVisible (okButton);

    cancelButton.onClick = [this] { closeEnclosingDialog (*this); };
    addAndMakeVisible (cancelButton);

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

void PluginPresetManager::AskUserAboutDelete::resized()
{
    DialogParts::layoutButtonRow (DialogParts::getWorkArea (getWidth(), getHeight()), buttonUnits,
                                  { &okButton, &cancelButton });
}
} // namespace cmn
