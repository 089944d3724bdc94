#pragma once

#include "presets/PluginPresetManager.h"
#include "presets/PluginPresetCombo.h"

namespace cmn
{
/** "Preset has changes": asked before another preset is selected while the current
    one has unsaved changes. "Yes" saves them (as a new preset when the current one is
    not a user preset) and then selects the target, "No" selects the target and drops
    them, "Cancel" keeps everything. */
class PluginPresetManager::AskUserAboutSaveChanges  : public juce::Component
{
public:
    AskUserAboutSaveChanges (PluginPresetManager& manager, int targetItemId, bool saveAsNew);
    ~AskUserAboutSaveChanges() override;

    /** "Do you want to save changes?", or "... as a new preset?". */
    juce::String getQuestion() const;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void answerYes();
    void answerNo();

    juce::WeakReference<PluginPresetManager> manager;
    juce::Component::SafePointer<PluginPresetCombo> presetCombo;
    int targetItemId;
    bool saveAsNew;
    juce::TextButton yesButton { "Yes" };
    juce::TextButton noButton { "No" };
    juce::TextButton cancelButton { "Cancel" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AskUserAboutSaveChanges)
};
} // namespace cmn
