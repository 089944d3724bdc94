#pragma once

#include "presets/PluginPresetManager.h"

namespace cmn
{
/** Selects the preset chosen before the save-changes question, once the save (as) has
    been made; found again by its file, since a save as renumbered the list. Nothing
    once the manager has gone. */
class PluginPresetManager::AfterSaveCallback  : public juce::ModalComponentManager::Callback
{
public:
    AfterSaveCallback (PluginPresetManager& manager, const PresetListEntry& target);

    void modalStateFinished (int result) override;

private:
    juce::WeakReference<PluginPresetManager> manager;
    PresetListEntry target;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AfterSaveCallback)
};
} // namespace cmn
