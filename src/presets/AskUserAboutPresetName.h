#pragma once

#include "presets/PresetDialog.h"

namespace cmn
{
/** "Save Preset As": asks for the name of a new preset, proposing one. "Ok" saves
    under the text exactly as typed (made unique) and then, when the save succeeded,
    runs the follow-up; closing the dialog any other way drops the follow-up without
    running it. */
class PluginPresetManager::AskUserAboutPresetName  : public PresetDialog
{
public:
    AskUserAboutPresetName (PluginPresetManager& manager, const juce::String& proposedName, FollowUp followUp);
    ~AskUserAboutPresetName() override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    static constexpr int dialogWidth = 400, buttonUnits = 10;

    void confirm();

    FollowUp followUp;
    juce::String proposedName;
    juce::Label nameLabel;
    juce::TextEditor nameEditor;
    juce::TextButton okButton { "Ok" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AskUserAboutPresetName)
};
} // namespace cmn
