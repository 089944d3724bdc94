/*
 * Selects the target preset again once the save question finishes with a positive result, looking
 * it up in the list rather than trusting its old item id.
 */
#include "presets/AfterSaveCallback.h"

#include "presets/PluginPresetCombo.h"

namespace cmn
{
PluginPresetManager::AfterSaveCallback::AfterSaveCallback (PluginPresetManager& owner, const PresetListEntry& targetPreset)
    : manager (&owner),
      target (targetPreset)
{
}

void PluginPresetManager::AfterSaveCallback::modalStateFinished (int result)
{
    // A result of zero or less selects nothing, and neither does a manager already destroyed,
    // which the weak reference then reports as null.
    if (result <= 0 || manager == nullptr)
        return;

    PresetListEntry entry;

    if (manager->presetList.findSamePreset (target, entry))
        if (auto* combo = manager->getPresetCombo())
            combo->setSelectedId (entry.itemId, juce::sendNotificationAsync);
}
} // namespace cmn
