#pragma once

#include "processor/FlaggedAsyncUpdater.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

namespace cmn
{
class PluginProcessor;
class PluginPresetCombo;

/** One preset of the preset list, read from its node. */
struct PresetListEntry
{
    juce::String uid;
    int itemId = 0;
    juce::String preset_name;
    juce::File preset_file;    ///< none for the built-in default preset
    bool is_user = false;      ///< the file lies directly in a folder named "User"
    bool modified = false;     ///< the current preset, with parameters that differ from it
};

/**
    Ties the processor's parameters to the preset files.

    The presets live as files under the preset folder (any sub-folder is a section of
    the list; user presets, the only ones that are ever overwritten or deleted, lie in
    folders named "User"). The manager keeps every preset in one in-memory tree, the
    preset list, headed by the built-in "default" preset and rebuilt from the folder
    whenever presets are added or removed. Each preset in it has an item id, which is
    also its id in the preset selector and the basis of previous and next.

    The current preset is the processor's currentPresetUid, so it survives a restart.
    The selector shows a star while the parameters differ from the current preset's
    stored values. Selecting another preset while there are changes asks first, in an
    overlay dialog over the editor.

    Preset files come from anyone: they are read only through the safe XML reader,
    at most 1 MiB, one element, and their values are checked before they reach a
    parameter. Every write goes through a temporary file that is renamed into place.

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
    class AfterSaveCallback;

    using FollowUp = std::unique_ptr<juce::ModalComponentManager::Callback>;

    /** The preset folder is the user's documents folder's child at the sub-path. The
        selector may be null; it is owned elsewhere and may go first. */
    PluginPresetManager (PluginProcessor& processor, const juce::String& subPath, PluginPresetCombo* selector);
    ~PluginPresetManager() override;

    //==============================================================================
    // Names shared by the files, the list and the selector.
    static const juce::String uidAttribute;          // "uid"
    static const juce::String nameAttribute;         // "preset_name"
    static const juce::String fileAttribute;         // "preset_file"
    static const juce::String itemIdAttribute;       // "itemId"
    static const juce::String isUserAttribute;       // "is_user"
    static const juce::String userFolderName;        // "User"
    static const juce::String defaultPresetName;     // "default"

    /** The sub-path of the product's preset folder under the documents folder. */
    static juce::String getDefaultSubPath();

    /** The extension of preset files, ".kstl_preset". */
    static juce::String getPresetFileExtension();

    //==============================================================================
    // Files and identifiers.

    const juce::File& getPresetFolder() const noexcept      { return presetFolder; }

    /** True when the preset folder is an existing directory, creating it if need be. */
    bool ensurePresetFolderExists();

    /** A preset element with the uid, the name and the current parameter values. */
    std::unique_ptr<juce::XmlElement> createPresetXml (const juce::String& uid, const juce::String& name) const;

    /** Writes the element to a file that does not exist yet (an existing file is never
        replaced). A failure returns false; with failIfExists false it also shows the
        "Write error!" message. */
    bool writePresetFile (const juce::XmlElement& element, const juce::File& file, bool failIfExists);

    /** Replaces the node with the file's root element; a file that cannot be read or
        parsed leaves the node unchanged. */
    static void readPresetFile (const juce::File& file, juce::XmlElement& node);

    /** The braced upper-case identifier made from an MD5 digest of the path. */
    static juce::String createPresetUid (const juce::String& path);

    /** A name that no preset in the list has yet (ignoring case): Bass, Bass(1)... */
    juce::String makeUniquePresetName (const juce::String& name) const;
    bool presetNameExists (const juce::String& name) const;
    static bool presetNameExists (const juce::String& name, const juce::XmlElement& node);

    //==============================================================================
    // The preset list.

    const juce::XmlElement& getPresetList() const noexcept  { return presetList; }
    int getItemCounter() const noexcept                      { return itemCounter; }

    /** Rebuilds the list from the folder and refills the selector. */
    void rebuildPresetList();

    /** Appends the nodes of one folder (and, depth first, its sub-folders) to a node. */
    void scanPresetFolder (juce::XmlElement& node, const juce::File& folder, bool isUser, int depth = 1);

    /** "preset" followed by the item counter. */
    juce::String getPresetNodeTag() const;

    bool findPresetByUid (const juce::String& uid, PresetListEntry& entry) const;
    bool findPresetByUid (const juce::String& uid, PresetListEntry& entry, const juce::XmlElement& node) const;
    bool findPresetByItemId (int itemId, PresetListEntry& entry) const;
    bool findPresetByItemId (int itemId, PresetListEntry& entry, const juce::XmlElement& node) const;
    bool findPresetByFile (const juce::String& path, PresetListEntry& entry) const;
    bool findPresetByFile (const juce::String& path, PresetListEntry& entry, const juce::XmlElement& node) const;

    /** Writes the current parameter values into the current preset's node. */
    bool storeCurrentValues();
    bool storeCurrentValues (juce::XmlElement& node);

    /** Adds the items, separators and headings for the node's children. */
    void fillPresetMenu (const juce::XmlElement& node, PluginPresetCombo& selector, int& added, int& selected) const;

    //==============================================================================
    // Selecting and loading.

    /** Selects the preset with this item id, asking about unsaved changes first. */
    void selectPreset (int itemId);

    /** Loads the values of the preset with this item id and makes it current. */
    bool loadPresetByItemId (int itemId);
    bool loadPresetByItemId (int itemId, const juce::XmlElement& node);

    void setCurrentPreset (const juce::String& uid);

    bool canSelectPreviousPreset() const;
    bool canSelectNextPreset() const;
    void selectPreviousPreset();
    void selectNextPreset();
    bool isCurrentPresetUser() const;
    bool isCurrentPresetModified() const;

    /** Selects the built-in default preset (asking first when there are changes). */
    void resetToDefaultPreset();

    /** Opens the preset folder in the desktop's file browser, creating it if need be. */
    void openPresetFolder();

    /** The editor above the selector, or null. */
    juce::AudioProcessorEditor* getEditor() const;

    /** The selector, or null once it has gone. */
    PluginPresetCombo* getPresetCombo() const noexcept;

    /** Refreshes the selector's star from the current preset. */
    void updateModifiedMark();

    //==============================================================================
    // Saving, deleting and importing.

    /** Saves the current user preset over its file; false when there is none or the
        write failed (then the file keeps its old content). */
    bool saveCurrentPreset();

    /** Asks for a name and saves the current sound as a new user preset; the
        follow-up runs after the save (only when the user confirmed). */
    void askUserToSavePresetAs (FollowUp followUp);

    /** Writes the current sound as a new preset in the "User" folder and makes it
        current; false (after the "Write error!" message) when the write failed. */
    bool saveAsNewPreset (const juce::String& name);

    /** The "Yes" of the save-changes question: saves the changes (as a new preset
        when the current one is not a user preset), then selects the target. */
    void saveChangesThenSelect (int targetItemId, bool saveAsNew);

    /** Asks before deleting the current preset. */
    void askUserToDeletePreset();

    /** Deletes a user preset after loading its neighbour in the list; false for a
        preset that is not a user preset or not found. */
    bool deletePreset (const juce::String& uid);

    /** True when any of the paths has the preset extension. */
    bool isInterestedInPresetFiles (const juce::StringArray& paths) const;

    /** Copies dropped preset files into the "User" folder and selects the last one. */
    void importPresetFiles (const juce::StringArray& paths);

    /** True for a preset whose file may be overwritten or deleted: a user preset
        lying directly in a "User" folder inside the preset folder. */
    bool isWritableUserPreset (const PresetListEntry& entry) const;

    //==============================================================================
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;
    void handleAsyncUpdate() override;

private:
    bool readEntry (const juce::XmlElement* node, PresetListEntry& entry) const;
    void appendDefaultPreset();
    void refillSelector();
    void markModifiedCheck();
    void showWriteError (const juce::File& file) const;
    juce::String findFreeUid (const juce::String& uid, const juce::File& target) const;
    juce::File getUserFolder() const;

    PluginProcessor& processor;
    std::atomic<bool> modifiedCheckPending { false };
    juce::File presetFolder;
    juce::Component::SafePointer<PluginPresetCombo> presetCombo;
    juce::XmlElement presetList;
    int itemCounter = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PluginPresetManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginPresetManager)
};
} // namespace cmn
