#pragma once

#include "presets/CurrentPresetFile.h"
#include "presets/PresetFolder.h"
#include "presets/PresetList.h"
#include "processor/FlaggedAsyncUpdater.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

namespace cmn
{
class PluginProcessor;
class PluginPresetCombo;

/**
    Ties the processor's parameters to the preset files: the controller the editor,
    the toolbar and the preset selector talk to.

    The presets live as files in the preset folder (see PresetFolder); the manager
    keeps them all in the preset list (see PresetList), rebuilt from the folder
    whenever presets are added or removed, and shows the list in the preset selector.

    The current preset is the one the player picked: the processor's currentPresetUid
    and currentPresetFile, the file it was loaded from, since copies of a preset file
    keep its uid (see PresetList); both survive a restart. Every flow acts on that
    file. What the program last saw in the file, and whether it changed on disk since,
    is CurrentPresetFile's to know: a save asks it first. The selector shows a star
    while the parameters differ from the current preset's stored values. Choosing a
    preset, the current one too, loads what its file holds; while there are changes it
    asks first, in an overlay dialog over the editor. Saving as, deleting and importing
    dropped files are the manager's too.

    Message thread only, except for the two parameter-listener callbacks.
*/
class PluginPresetManager  : public juce::AudioProcessorParameter::Listener,
                             public FlaggedAsyncUpdater,
                             public juce::ChangeBroadcaster
{
public:
    class AskUserAboutPresetName;
    class AskUserAboutSaveChanges;
    class AskUserAboutDelete;
    class AskUserAboutChangedFile;
    class AfterSaveCallback;

    using FollowUp = std::unique_ptr<juce::ModalComponentManager::Callback>;

    /** The preset folder is the user's documents folder's child at the sub-path. The
        selector may be null; it is owned elsewhere and may go first. */
    PluginPresetManager (PluginProcessor& processor, const juce::String& subPath, PluginPresetCombo* selector);
    ~PluginPresetManager() override;

    /** The sub-path of the product's preset folder under the documents folder. */
    static juce::String getDefaultSubPath();

    //==============================================================================
    // The preset list.

    const PresetList& getPresetList() const noexcept        { return presetList; }

    /** Rebuilds the list from the folder and refills the selector. */
    void rebuildPresetList();

    //==============================================================================
    // Selecting and loading.

    /** Selects the preset with this item id, asking about unsaved changes first. */
    void selectPreset (int itemId);

    /** Loads the values the file of the preset with this item id holds now and makes
        it current. A file that no longer reads as a preset loads nothing: the player
        is told, and the list is built afresh. */
    bool loadPresetByItemId (int itemId);

    /** Makes the preset of the uid current, held by its file (none for the built-in
        preset, or when only the uid is known). */
    void setCurrentPreset (const juce::String& uid, const juce::File& file = {});

    bool canSelectPreviousPreset() const;
    bool canSelectNextPreset() const;
    void selectPreviousPreset();
    void selectNextPreset();
    bool isCurrentPresetUser() const;
    bool isCurrentPresetModified() const;

    /** Selects the built-in default preset (asking first when there are changes). */
    void resetToDefaultPreset();

    /** Opens the preset folder in the desktop's file browser, creating it if need be.
        The opening runs in the background; a failure is told in a message over the
        editor, once per cause while the manager lives. */
    void openPresetFolder();

    //==============================================================================
    // Saving, deleting and importing.

    /** Saves the current values over the current user preset's file, which keeps
        everything else it holds, then runs the follow-up; false when there is none,
        the write failed or the file changed on disk. A failed write tells the player
        ("Write error!") and changes nothing: the file keeps its old content, the
        preset its changes and the undo history.

        The file is written over only while it holds what the program last read from
        it or wrote to it, in this run or an earlier one: when another program (or another copy of this one) changed
        it, or it is gone, the player is asked instead, and may keep both by saving
        as a new preset; the follow-up then waits for that answer. */
    bool saveCurrentPreset (FollowUp followUp = {});

    /** Asks for a name and saves the current sound as a new user preset; the
        follow-up runs after the save, only when the user confirmed and the save
        succeeded. */
    void askUserToSavePresetAs (FollowUp followUp);

    /** Writes the current sound as a new preset in the "User" folder and makes it
        current; false (after the "Write error!" message) when the write failed. */
    bool saveAsNewPreset (const juce::String& name);

    /** The "Yes" of the save-changes question: saves the changes (as a new preset
        when the current one is not a user preset), then, once saved, selects the
        target. */
    void saveChangesThenSelect (const PresetListEntry& target, bool saveAsNew);

    /** Asks before deleting the current preset. */
    void askUserToDeletePreset();

    /** Deletes the user preset of the file; when it was the current one, its
        neighbour in the list is loaded. False for a preset that is not a user preset
        or not in the list, and when the file cannot be removed: then the player is
        told and nothing changes. */
    bool deletePreset (const juce::File& presetFile);

    /** True when any of the paths has the preset extension. */
    bool isInterestedInPresetFiles (const juce::StringArray& paths) const;

    /** Copies dropped preset files into the "User" folder and selects the last one;
        while a dialog is open over the editor, once it has closed. */
    void importPresetFiles (const juce::StringArray& paths);

    /** True for a preset whose file may be overwritten or deleted: a user preset
        lying directly in a "User" folder inside the preset folder. */
    bool isWritableUserPreset (const PresetListEntry& entry) const;

    //==============================================================================
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;
    void handleAsyncUpdate() override;

private:
    /** The editor above the selector, or null. */
    juce::AudioProcessorEditor* getEditor() const;

    /** The selector, or null once it has gone. */
    PluginPresetCombo* getPresetCombo() const noexcept;

    void tellPresetFolderFailure (const juce::String& failure);

    /** Builds the list with the processor's current preset, found by its file first. */
    void restoreCurrentPreset();

    /** Writes the current values over the current preset's file, whatever it holds;
        a file that went is asked about instead, as Save does. */
    bool writeCurrentPreset (FollowUp followUp);

    /** Asks what to do with the changes when the current preset's file changed on
        disk or went (AskUserAboutChangedFile); the follow-up waits for the answer. */
    void askAboutFileOnDisk (const PresetListEntry& entry, bool isGone, FollowUp followUp);

    bool findCurrentPreset (PresetListEntry& entry) const;

    /** The item id of the selectable preset before (-1) or after (1) the current one;
        0 for none. */
    int findCurrentPresetsNeighbour (int step) const;

    /** Shows a message over the editor. */
    void tellPlayer (const juce::String& title, const juce::String& message) const;

    /** True for a write of the file that succeeded; a failure is told to the player,
        naming the file and the reason. */
    bool wasWritten (const juce::Result& written, const juce::File& file) const;

    void updateModifiedMark();
    void markModifiedCheck();
    void importPresetFilesNow (const juce::StringArray& paths);

    PluginProcessor& processor;
    std::atomic<bool> modifiedCheckPending { false };
    PresetFolder presetFolder;
    juce::Component::SafePointer<PluginPresetCombo> presetCombo;
    PresetList presetList;
    CurrentPresetFile currentFile { processor, presetList };
    juce::StringArray toldFolderFailures;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PluginPresetManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginPresetManager)
};
} // namespace cmn
