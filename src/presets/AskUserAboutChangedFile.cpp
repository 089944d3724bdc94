/*
 * Builds the dialog shown in place of a save when the current preset's file changed on disk or is
 * gone. It always offers Save As, and offers Overwrite only while the file is there. Each button
 * closes the dialog, then posts work to the manager and hands over the one follow-up. The title
 * and the question are both chosen from the same gone flag.
 */
#include "presets/AskUserAboutChangedFile.h"

#include "presets/PresetFiles.h"
#include "ui/DialogParts.h"

namespace cmn
{
// Control characters are dropped from the preset name before it is quoted in the question.
PluginPresetManager::AskUserAboutChangedFile::AskUserAboutChangedFile (PluginPresetManager& owner,
                                                                       const PresetListEntry& preset,
                                                                       bool fileIsGone, FollowUp followUpToOwn)
    : PresetDialog (owner, buttonUnits),
      followUp (std::make_shared<FollowUp> (std::move (followUpToOwn))),
      presetName (PresetFiles::dropControlCharacters (preset.presetName)),
      isGone (fileIsGone)
{
    // Both button lambdas capture the same shared pointer, and the one that runs moves the
    // follow-up out into the manager's call.
    saveAsButton.onClick = [this]
    {
        closeThenPost ([action = followUp] (PluginPresetManager& target) { target.askUserToSavePresetAs (std::move (*action)); });
    };

    overwriteButton.onClick = [this]
    {
        closeThenPost ([action = followUp] (PluginPresetManager& target) { target.writeCurrentPreset (std::move (*action)); });
    };

    // With the file gone there is nothing to write over, so only Save As is offered.
    if (isGone)
        addButtonRow ({ &saveAsButton });
    else
        addButtonRow ({ &saveAsButton, &overwriteButton });

    setSize (dialogWidth, dialogHeight);
}

PluginPresetManager::AskUserAboutChangedFile::~AskUserAboutChangedFile() = default;

juce::String PluginPresetManager::AskUserAboutChangedFile::getTitle (bool fileIsGone)
{
    return fileIsGone ? "Preset file is gone" : "Preset file has changed";
}

juce::String PluginPresetManager::AskUserAboutChangedFile::getQuestion() const
{
    if (isGone)
        return "The file of preset '" + presetName + "' was moved, renamed or deleted. "
               "Do you want to save your changes as a new preset?";

    return "The file of preset '" + presetName + "' was changed by another program since it was loaded. "
           "Save your changes as a new preset, or overwrite the file?";
}

void PluginPresetManager::AskUserAboutChangedFile::paint (juce::Graphics& g)
{
    DialogParts::paintQuestion (g, getWidth(), getHeight(), getQuestion(), 3, 1.0f);
}
} // namespace cmn
