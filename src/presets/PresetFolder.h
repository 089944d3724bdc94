#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace cmn
{
class PluginProcessor;

/**
    The folder the preset files live in, and the preset files themselves: where the
    folder and its "User" folder are, how a preset file is made, written and read, and
    the identifier a new file gets.

    Any sub-folder of the preset folder is a section of the list; user presets, the
    only ones that are ever overwritten or deleted, lie directly in folders named
    "User", and new presets always go to the "User" folder right below the preset
    folder.

    Preset files come from anyone: they are read only through the safe XML reader,
    and written only through PresetFiles::writePresetFile, which goes through a
    temporary file that is renamed into place. Message thread only.
*/
class PresetFolder
{
public:
    /** The preset folder is the user's documents folder's child at the sub-path; none
        (juce::File()) when there is no documents folder. */
    explicit PresetFolder (const juce::String& subPath);

    // The attributes of a preset file's element that the presets read, and the folder
    // name that makes user presets.
    static const juce::String uidAttribute;      // "uid"
    static const juce::String nameAttribute;     // "preset_name"
    static const juce::String userFolderName;    // "User"

    /** True when the path's extension, the text from the last dot after the last
        separator, is the extension of preset files (".kstl_preset"), ignoring case. */
    static bool hasPresetExtension (const juce::String& path);

    //==============================================================================
    const juce::File& getFolder() const noexcept     { return folder; }

    /** True when the preset folder is an existing directory, creating it if need be. */
    bool ensureExists() const;

    /** A file for a new preset in the "User" folder (created if need be) that does not
        exist yet, named after the preset: Bass.ext, else Bass(2).ext... A "User"
        folder that cannot be created, or no preset folder at all, fails with the reason. */
    juce::Result createNewUserFile (const juce::String& presetName, juce::File& file) const;

    /** True for a file that may be overwritten or deleted: one lying directly in a
        "User" folder inside the preset folder, and not a folder itself. */
    bool isUserFile (const juce::File& file) const;

    //==============================================================================
    /** A preset element with the uid, the name and the processor's current parameter
        values. */
    static std::unique_ptr<juce::XmlElement> createPresetXml (const PluginProcessor& processor,
                                                              const juce::String& uid, const juce::String& name);

    /** Replaces the node with the file's root element; a file that cannot be read or
        parsed leaves the node unchanged. */
    static void readPresetFile (const juce::File& file, juce::XmlElement& node);

    /** The braced upper-case identifier made from an MD5 digest of the path. */
    static juce::String createPresetUid (const juce::String& path);

private:
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetFolder)
};
} // namespace cmn
