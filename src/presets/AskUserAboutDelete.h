#pragma once

#include "presets/PluginPresetManager.h"

namespace cmn
{
/** "Delete Preset": confirms the deletion of a preset, naming it. */
class PluginPresetManager::AskUserAboutDelete  : public juce::Component
{
public:
    AskUserAboutDelete (PluginPresetManager& manager, const juce::String& uid);
    ~AskUserAboutDelete() override;

    /** "Do you want to delete preset '<name>'?". */
    juce::String getQuestion() const;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::WeakReference<PluginPresetManager> manager;
    juce::String uid;
    juce::String presetName;
    juce::TextButton okButton { "Ok" };
    juce::TextButton cancelButton { "Cancel" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AskUserAboutDelete)
};
} // namespace cmn
