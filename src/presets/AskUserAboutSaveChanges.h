#pragma once

#include "presets/PluginPresetCombo.h"
#include "presets/PresetDialog.h"

namespace cmn
{
/** "Preset has changes": asked before another preset is selected while the current
    one has unsaved changes. "Yes" saves them (as a new preset when the current one is
    not a user preset) and then selects the target, "No" selects the target and drops
    them, "Cancel" keeps everything. */
class PluginPresetManager::AskUserAboutSaveChanges  : public PresetDialog
{
public:
    AskUserAboutSaveChanges (PluginPresetManager& manager, int targetItemId, bool saveAsNew);
    ~AskUserAboutSaveChanges() override;

    /** "Do you want to save changes?", or "... as a new preset?". */
    juce::String getQuestion() const;

    void paint (juce::Graphics&) override;

private:
    static constexpr int dialogWidth = 600, buttonUnits = 15;

    void answerYes();
    void answerNo();

    juce::Component::SafePointer<PluginPresetCombo> presetCombo;
    PresetListEntry target;     // the preset asked for, found again by its file
    bool saveAsNew;
    juce::TextButton yesButton { "Yes" };
    juce::TextButton noButton { "No" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AskUserAboutSaveChanges)
};
} // namespace cmn
