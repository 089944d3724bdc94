#include "presets/PresetList.h"

#include "presets/PresetFiles.h"
#include "presets/PresetFolder.h"
#include "product/KestrelonProduct.h"
#include "processor/PluginProcessor.h"

#include <functional>

namespace cmn
{
const juce::String PresetList::fileAttribute { "preset_file" };
const juce::String PresetList::itemIdAttribute { "itemId" };
const juce::String PresetList::isUserAttribute { "is_user" };
const juce::String PresetList::defaultPresetName { "default" };

namespace
{
const juce::String& uidAttribute = PresetFolder::uidAttribute;
const juce::String& nameAttribute = PresetFolder::nameAttribute;

const juce::String unnamedNewPreset { "My Preset" };

/** True for a node that the scan made for a preset: only the scan gives a node an
    item id. Every other node below the list's root is a folder. What a preset node
    holds inside comes from its file and is never searched or listed. */
bool isPresetNode (const juce::XmlElement& node)
{
    return node.hasAttribute (PresetList::itemIdAttribute);
}

/** The first preset node, depth first through the folders, that has the attribute
    and satisfies the test. */
const juce::XmlElement* findNode (const juce::XmlElement& node, const juce::String& key,
                                  const std::function<bool (const juce::XmlElement&)>& matches)
{
    for (auto* child : node.getChildIterator())
    {
        if (! isPresetNode (*child))
        {
            if (auto* found = findNode (*child, key, matches))
                return found;
        }
        else if (child->hasAttribute (key) && matches (*child))
        {
            return child;
        }
    }

    return nullptr;
}

const juce::XmlElement* findNodeByUid (const juce::XmlElement& root, const juce::String& uid)
{
    return findNode (root, uidAttribute, [&uid] (const juce::XmlElement& preset)
    {
        return preset.getStringAttribute (uidAttribute) == uid;
    });
}
} // namespace

//==============================================================================
PresetList::PresetList (const PluginProcessor& processorToUse)
    : processor (processorToUse),
      root (juce::String (KestrelonProduct::makerName) + "_" + KestrelonProduct::applicationName)
{
}

juce::String PresetList::getPresetNodeTag() const
{
    return "preset" + juce::String (itemCounter);
}

void PresetList::rebuild (const juce::File& presetFolder)
{
    itemCounter = 0;
    root.deleteAllChildElements();

    appendDefaultPreset();
    scanFolder (root, presetFolder, false, 1);
}

void PresetList::appendDefaultPreset()
{
    itemCounter = 1;
    auto* node = root.createNewChildElement (getPresetNodeTag());

    for (int i = 0; i < processor.defaultParameterValues.getNumAttributes(); ++i)
        node->setAttribute (processor.defaultParameterValues.getAttributeName (i),
                            processor.defaultParameterValues.getAttributeValue (i));

    node->setAttribute (uidAttribute, PluginProcessor::defaultPresetUid);
    node->setAttribute (nameAttribute, defaultPresetName);
    node->setAttribute (itemIdAttribute, 1);
    node->setAttribute (isUserAttribute, "0");
}

void PresetList::scanFolder (juce::XmlElement& node, const juce::File& folder, bool isUser, int depth)
{
    // The scan reads entries in name order, never follows a link to a folder and
    // stops at a fixed depth, so its numbering is the same everywhere and it ends.
    if (depth > PresetFiles::maxFolderDepth)
        return;

    PresetFiles::removeSaveLeftovers (folder);

    for (const auto& entry : PresetFiles::listFolder (folder))
    {
        const auto name = entry.file.getFileName();

        if (entry.isDirectory)
        {
            auto folderNode = std::make_unique<juce::XmlElement> (name);
            scanFolder (*folderNode, entry.file, name == PresetFolder::userFolderName, depth + 1);
            node.addChildElement (folderNode.release());
        }
        else if (PresetFolder::hasPresetExtension (name))
        {
            ++itemCounter;
            auto presetNode = std::make_unique<juce::XmlElement> (getPresetNodeTag());
            PresetFolder::readPresetFile (entry.file, *presetNode);
            presetNode->setTagName (getPresetNodeTag());
            presetNode->setAttribute (itemIdAttribute, itemCounter);
            presetNode->setAttribute (fileAttribute, entry.file.getFullPathName());
            presetNode->setAttribute (isUserAttribute, isUser ? "1" : "0");
            node.addChildElement (presetNode.release());
        }
    }
}

//==============================================================================
bool PresetList::findPresetByUid (const juce::String& uid, PresetListEntry& entry) const
{
    if (uid.isEmpty())
        return false;

    return readEntry (findNodeByUid (root, uid), entry);
}

bool PresetList::findPresetByItemId (int itemId, PresetListEntry& entry) const
{
    return readEntry (findPresetNode (itemId), entry);
}

const juce::XmlElement* PresetList::findPresetNode (int itemId) const
{
    if (itemId < 1 || itemId > itemCounter)
        return nullptr;

    return findNode (root, itemIdAttribute, [itemId] (const juce::XmlElement& preset)
    {
        return preset.getIntAttribute (itemIdAttribute) == itemId;
    });
}

bool PresetList::findPresetByFile (const juce::String& path, PresetListEntry& entry) const
{
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
        return false;

    const auto* found = findNode (root, fileAttribute, [&path] (const juce::XmlElement& preset)
    {
        return preset.getStringAttribute (fileAttribute).equalsIgnoreCase (path);
    });

    return readEntry (found, entry);
}

bool PresetList::readEntry (const juce::XmlElement* node, PresetListEntry& entry) const
{
    if (node == nullptr)
        return false;

    entry.uid = node->getStringAttribute (uidAttribute);
    entry.itemId = node->getIntAttribute (itemIdAttribute);
    entry.presetName = node->getStringAttribute (nameAttribute);

    const auto path = node->getStringAttribute (fileAttribute);
    entry.presetFile = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();

    entry.isUser = node->getBoolAttribute (isUserAttribute);
    entry.modified = entry.uid == processor.currentPresetUid && ! processor.matchesParameterValues (*node);
    return true;
}

//==============================================================================
bool PresetList::presetNameExists (const juce::String& name) const
{
    return findNode (root, nameAttribute, [&name] (const juce::XmlElement& preset)
    {
        return preset.getStringAttribute (nameAttribute).equalsIgnoreCase (name);
    }) != nullptr;
}

juce::String PresetList::makeUniquePresetName (const juce::String& name) const
{
    const auto start = name.isEmpty() ? unnamedNewPreset : name;

    if (! presetNameExists (start))
        return start;

    auto base = start;
    auto number = 0;
    PresetFiles::splitBracketNumber (start, base, number);

    juce::String candidate;

    do
    {
        candidate = base + "(" + juce::String (++number) + ")";
    }
    while (presetNameExists (candidate));

    return candidate;
}

bool PresetList::storeCurrentValues()
{
    const auto* found = findNodeByUid (root, processor.currentPresetUid);

    if (found == nullptr)
        return false;

    // The node was found inside the list, which this function may change.
    processor.writeParameterValues (*const_cast<juce::XmlElement*> (found));
    return true;
}

//==============================================================================
void PresetList::fillSelector (juce::ComboBox& selector) const
{
    selector.clear (juce::dontSendNotification);

    int added = 0;
    int selected = 0;
    fillMenu (root, selector, added, selected);

    if (selected > 0)
        selector.setSelectedId (selected, juce::dontSendNotification);
}

void PresetList::fillMenu (const juce::XmlElement& node, juce::ComboBox& selector, int& added, int& selected) const
{
    for (auto* child : node.getChildIterator())
    {
        if (isPresetNode (*child))
        {
            // A preset without a uid cannot be selected, so it is not listed.
            if (! child->hasAttribute (uidAttribute))
                continue;

            // Shown on one line: a line break in the name would draw over the next row.
            auto text = PresetFiles::dropControlCharacters (child->getStringAttribute (nameAttribute));

            if (text.isEmpty())
                text = "(Unnamed preset)";

            const auto id = child->getIntAttribute (itemIdAttribute);
            ++added;

            if (child->getStringAttribute (uidAttribute) == processor.currentPresetUid)
                selected = id;

            selector.addItem (text, id);
        }
        else if (child->getNumChildElements() > 0)
        {
            if (added != 0)
                selector.addSeparator();

            selector.addSectionHeading (child->getTagName());
            fillMenu (*child, selector, added, selected);
        }
    }
}
} // namespace cmn
