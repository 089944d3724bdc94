#pragma once

#include "presets/PresetDialog.h"

namespace cmn
{
/** "Delete Preset": confirms the deletion of a preset, naming it; "Ok" deletes the
    file of the preset it was asked about. */
class PluginPresetManager::AskUserAboutDelete  : public PresetDialog
{
public:
    AskUserAboutDelete (PluginPresetManager& manager, const PresetListEntry& preset);
    ~AskUserAboutDelete() override;

    /** "Do you want to delete preset '<name>'?". */
    juce::String getQuestion() const;

    void paint (juce::Graphics&) override;

private:
    static constexpr int dialogWidth = 500, buttonUnits = 11;

    juce::File presetFile;
    juce::String presetName;
    juce::TextButton okButton { "Ok" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AskUserAboutDelete)
};
} // namespace cmn
