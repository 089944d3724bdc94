#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace cmn
{
class PluginProcessor;

/** One preset of the preset list, read from its node. */
struct PresetListEntry
{
    juce::String uid;
    int itemId = 0;
    juce::String presetName;
    juce::File presetFile;     ///< none for the built-in default preset
    bool isUser = false;       ///< the file lies directly in a folder named "User"
    bool modified = false;     ///< the current preset, with parameters that differ from it
};

/**
    Every known preset in one in-memory tree, headed by the built-in "default" preset
    and mirroring the folders below the preset folder. It is rebuilt from the folder
    whenever presets are added or removed, and never written to disk.

    A preset node holds its file's attributes and, set by the scan alone, its item id,
    its file and whether it is a user preset. The item id is a running number in
    depth-first scan order (the default preset is 1): also the preset's id in the
    preset selector and the basis of previous and next. A rebuild renumbers; uids and
    files survive it. Every other node below the root is a folder, tagged with the
    folder's name. The walks go through the folders and never look inside a preset
    node, whose content comes from its file.

    The current preset is the processor's currentPresetUid, held by the file the player
    picked (its currentPresetFile): copies of a preset file keep its uid, so several
    files may hold the same one, and the uid alone would name the first of them.
    Without a file (the built-in preset, or a state kept before files were named) the
    first preset with the uid is current. The
    processor tells whether the parameters differ from the current preset.
    Message thread only.
*/
class PresetList
{
public:
    explicit PresetList (const PluginProcessor& processor);

    // The attributes that only the scan sets, and the built-in preset's name.
    static const juce::String fileAttribute;         // "preset_file"
    static const juce::String itemIdAttribute;       // "itemId"
    static const juce::String isUserAttribute;       // "is_user"
    static const juce::String defaultPresetName;     // "default"

    /** Rebuilds the tree: the default preset, then the presets and sub-folders of the
        preset folder, depth first. */
    void rebuild (const juce::File& presetFolder);

    const juce::XmlElement& getXml() const noexcept     { return root; }

    /** The number of preset nodes, so also the highest item id. */
    int getItemCounter() const noexcept                  { return itemCounter; }

    /** "preset" followed by the item counter. */
    juce::String getPresetNodeTag() const               { return presetNodeTagOf (itemCounter); }

    /** The tag of the preset node with the item id: "preset" followed by the id. */
    static juce::String presetNodeTagOf (int itemId)    { return "preset" + juce::String (itemId); }

    //==============================================================================
    /** The current preset, when it is in the list. */
    bool findCurrentPreset (PresetListEntry& entry) const;

    //==============================================================================
    bool findPresetByUid (const juce::String& uid, PresetListEntry& entry) const;
    bool findPresetByItemId (int itemId, PresetListEntry& entry) const;

    /** The preset of an existing file; paths are compared exactly. */
    bool findPresetByFile (const juce::String& path, PresetListEntry& entry) const;

    /** The preset an entry read earlier names, also after a rebuild: the one of the
        same file, or for the built-in preset the one of the same uid. */
    bool findSamePreset (const PresetListEntry& wanted, PresetListEntry& entry) const;

    /** The item id of the nearest preset after (step 1) or before (step -1) the item
        id that can be selected: one with a uid, so listed in the selector; 0 when
        there is none. A file that cannot be read is stepped over. */
    int findSelectableNeighbour (int itemId, int step) const;

    /** The node of the preset with this item id, which holds its stored values; null
        when there is none. */
    const juce::XmlElement* findPresetNode (int itemId) const;

    /** Gives the preset of this item id what its file holds now, as the scan would
        have read it; true when that changed its uid or name, which the selector
        shows. */
    bool refreshPresetNode (int itemId, const juce::XmlElement& fileRoot);

    /** A name that no preset in the list has yet (ignoring case): Bass, Bass(1)... */
    juce::String makeUniquePresetName (const juce::String& name) const;

    /** The uid for a preset file copied to the target: its own uid when no preset in
        the list has it, else one derived from the target's path that none has; empty
        when none is found. */
    juce::String findFreeUid (const juce::String& uid, const juce::File& target) const;

    /** Writes the processor's current parameter values into the current preset's node. */
    bool storeCurrentValues();

    //==============================================================================
    /** Fills the selector afresh, without notification: an item per preset that has
        a uid, and a heading per folder that holds something, after a separator. The
        current preset's item is selected when it is listed. */
    void fillSelector (juce::ComboBox& selector) const;

private:
    /** True when a preset in the list has the name, ignoring case. */
    bool presetNameExists (const juce::String& name) const;

    void appendDefaultPreset();
    void scanFolder (juce::XmlElement& node, const juce::File& folder, bool isUser, int depth);

    /** Makes the node the preset node of a file: the file's root element (none for a
        file that does not read as XML) with the item id, the path and the user flag. */
    static void fillPresetNode (juce::XmlElement& node, const juce::XmlElement* fileRoot, int itemId,
                                const juce::String& path, bool isUser);
    void fillMenu (const juce::XmlElement& node, juce::ComboBox& selector, int& added) const;
    bool readEntry (const juce::XmlElement* node, PresetListEntry& entry) const;

    /** The node of the current preset, or null. */
    const juce::XmlElement* findCurrentNode() const;
    juce::XmlElement* findCurrentNode();

    const PluginProcessor& processor;
    juce::XmlElement root;
    int itemCounter = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetList)
};
} // namespace cmn
