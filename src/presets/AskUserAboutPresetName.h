#pragma once

#include "presets/PluginPresetManager.h"

namespace cmn
{
/** "Save Preset As": asks for the name of a new preset, proposing one. "Ok" saves
    under the text exactly as typed (made unique) and then runs the follow-up;
    closing the dialog any other way drops the follow-up without running it. */
class PluginPresetManager::AskUserAboutPresetName  : public juce::Component
{
public:
    AskUserAboutPresetName (PluginPresetManager& manager, const juce::String& proposedName, FollowUp followUp);
    ~AskUserAboutPresetName() override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void confirm();

    FollowUp followUp;
    juce::WeakReference<PluginPresetManager> manager;
    juce::String proposedName;
    juce::Label nameLabel;
    juce::TextEditor nameEditor;
    juce::TextButton okButton { "Ok" };
    juce::TextButton cancelButton { "Cancel" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AskUserAboutPresetName)
};
} // namespace cmn
