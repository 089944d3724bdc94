#pragma once

#include "presets/PresetDialog.h"

namespace cmn
{
/** Asked instead of saving when the current preset's file changed on disk since the
    program last read or wrote it (another program, or another copy of this one,
    wrote it), or is gone (moved, renamed or deleted). "Save As" keeps both: the file
    as it is, and the changes as a new preset. "Overwrite", offered only while the
    file is there, writes the changes over it. Either then runs the save's
    follow-up; "Cancel" keeps the changes unsaved and drops it. */
class PluginPresetManager::AskUserAboutChangedFile  : public PresetDialog
{
public:
    AskUserAboutChangedFile (PluginPresetManager& manager, const PresetListEntry& preset, bool fileIsGone,
                             FollowUp followUp);
    ~AskUserAboutChangedFile() override;

    /** The dialog host's title. */
    static juce::String getTitle (bool fileIsGone);

    juce::String getQuestion() const;

    void paint (juce::Graphics&) override;

private:
    static constexpr int dialogWidth = 600, buttonUnits = 15;

    std::shared_ptr<FollowUp> followUp;
    juce::String presetName;
    bool isGone;
    juce::TextButton saveAsButton { "Save As" };
    juce::TextButton overwriteButton { "Overwrite" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AskUserAboutChangedFile)
};
} // namespace cmn
