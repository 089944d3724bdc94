/*
 * Locates the preset folder under the user's documents folder, decides which files count as user
 * presets, and builds, reads and identifies preset elements. An empty folder stands for "no
 * documents folder", and every member that names or creates a file checks for it first.
 * createNewUserFile picks a free name in the top "User" folder and only then creates that folder.
 * A new preset's uid is an MD5 digest of its salted path, written as braced upper-case groups.
 */
#include "presets/PresetFolder.h"

#include "platform/UserFolders.h"
#include "presets/PresetFiles.h"
#include "product/KestrelonProduct.h"
#include "processor/PluginProcessor.h"

#include <juce_cryptography/juce_cryptography.h>

namespace cmn
{
const juce::String PresetFolder::uidAttribute { "uid" };
const juce::String PresetFolder::nameAttribute { "preset_name" };
const juce::String PresetFolder::userFolderName { "User" };

namespace
{
/** Appended to a path before hashing it into a uid; never to change, or new files
    would get other identifiers than the same paths got before. */
const juce::String uidSalt { "Kx7#qe2Lw" };

} // namespace

PresetFolder::PresetFolder (const juce::String& subPath)
{
    // With no documents folder (no home) there is no preset folder: every save into it
    // then fails and is told, instead of writing under the file system's root.
    if (const auto documents = getUserDocumentsFolder(); documents != juce::File())
        folder = documents.getChildFile (subPath);
}

bool PresetFolder::hasPresetExtension (const juce::String& path)
{
    // Only the last path segment is searched for a dot, so "Pads.v2/Bass" has no extension and
    // gives false.
    const auto name = path.fromLastOccurrenceOf ("/", false, false);
    const auto dot = name.lastIndexOfChar ('.');
    return dot >= 0 && name.substring (dot).equalsIgnoreCase (KestrelonProduct::presetFileExtension);
}

//==============================================================================
bool PresetFolder::ensureExists() const
{
    if (folder.isDirectory())
        return true;

    return folder.createDirectory().wasOk();
}

juce::Result PresetFolder::createNewUserFile (const juce::String& presetName, juce::File& file) const
{
    // Without this check the "User" folder would be looked for relative to an empty path.
    if (folder == juce::File())
        return juce::Result::fail ("there is no home folder to keep presets in");

    const auto userFolder = folder.getChildFile (userFolderName);
    file = PresetFiles::createNonexistentFile (userFolder, presetName, KestrelonProduct::presetFileExtension);
    // The name is picked before the folder exists; when the folder is missing nothing is taken, so
    // the plain name "Bass.ext" is chosen. createDirectory also succeeds when the folder is
    // already there.
    return userFolder.createDirectory();
}

bool PresetFolder::isUserFile (const juce::File& file) const
{
    const auto parent = file.getParentDirectory();

    // Only the direct parent's name is tested, so a "User" folder at any depth inside the preset
    // folder counts.
    return file != juce::File()
           && parent.getFileName() == userFolderName
           && parent.isAChildOf (folder)
           && ! file.isDirectory();
}

//==============================================================================
std::unique_ptr<juce::XmlElement> PresetFolder::createPresetXml (const PluginProcessor& processor,
                                                                 const juce::String& uid, const juce::String& name)
{
    auto element = std::make_unique<juce::XmlElement> (KestrelonProduct::applicationName);
    element->setAttribute (uidAttribute, uid);
    element->setAttribute (nameAttribute, name);
    processor.writeParameterValues (*element);
    return element;
}

void PresetFolder::readPresetFile (const juce::File& file, juce::XmlElement& node)
{
    // The assignment copies the file's whole root, tag included, over the node.
    if (auto root = PresetFiles::readPresetXml (file))
        node = *root;
}

juce::String PresetFolder::createPresetUid (const juce::String& path)
{
    const auto digits = juce::MD5 ((path + uidSalt).toUTF8()).toHexString().toUpperCase();

    // The 32 hex digits split 8-4-4-4-12, giving 36 characters, or 38 with the braces.
    return "{" + digits.substring (0, 8) + "-" + digits.substring (8, 12) + "-" + digits.substring (12, 16)
           + "-" + digits.substring (16, 20) + "-" + digits.substring (20, 32) + "}";
}
} // namespace cmn
