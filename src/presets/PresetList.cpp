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

/** How many counted uids findFreeUid tries before it gives up. */
constexpr int maxUidAttempts = 1000;

/** True for a node that the scan made for a preset: only the scan gives a node an
    item id. Every other node below the list's root is a folder. What a preset node
    holds inside comes from its file and is never searched or listed. */
bool isPresetNode (const juce::XmlElement& node)
{
    return node.hasAttribute (PresetList::itemIdAttribute);
}

/** The first preset node, depth first through the folders, that has the attribute
    and satisfies the test; const or not as the node it starts from. */
template <typename Element>
Element* findNode (Element& node, const juce::String& key,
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

template <typename Element>
Element* findNodeByUid (Element& root, const juce::String& uid)
{
    return findNode (root, uidAttribute, [&uid] (const juce::XmlElement& preset)
    {
        return preset.getStringAttribute (uidAttribute) == uid;
    });
}

template <typename Element>
Element* findNodeByItemId (Element& root, int itemId)
{
    return findNode (root, PresetList::itemIdAttribute, [itemId] (const juce::XmlElement& preset)
    {
        return preset.getIntAttribute (PresetList::itemIdAttribute) == itemId;
    });
}

/** The preset node of the file; paths are compared exactly, as the file system does. */
template <typename Element>
Element* findNodeByFile (Element& root, const juce::String& path)
{
    return findNode (root, PresetList::fileAttribute, [&path] (const juce::XmlElement& preset)
    {
        return preset.getStringAttribute (PresetList::fileAttribute) == path;
    });
}

/** The current preset's node: the picked file while it holds the current uid, or
    (no file known) the first node with the uid. */
template <typename Element>
Element* findCurrentNodeIn (Element& root, const juce::String& currentUid, const juce::String& filePath)
{
    if (currentUid.isEmpty())
        return nullptr;

    if (filePath.isEmpty())
        return findNodeByUid (root, currentUid);

    auto* node = findNodeByFile (root, filePath);
    return node != nullptr && node->getStringAttribute (uidAttribute) == currentUid ? node : nullptr;
}
} // namespace

//==============================================================================
PresetList::PresetList (const PluginProcessor& processorToUse)
    : processor (processorToUse),
      root (juce::String (KestrelonProduct::makerName) + "_" + KestrelonProduct::applicationName)
{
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
    // The scan reads entries in name order, follows links to folders only for the
    // preset folder's own folders (User may live on another disk) and never back up
    // the tree, and stops at a fixed depth, so its numbering is the same everywhere
    // and it ends.
    if (depth > PresetFiles::maxFolderDepth)
        return;

    // Only the folders whose presets the program writes.
    if (isUser)
        PresetFiles::removeSaveLeftovers (folder);

    for (const auto& entry : PresetFiles::listFolder (folder, depth == 1))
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
            fillPresetNode (*presetNode, PresetFiles::readPresetXml (entry.file).get(), itemCounter,
                            entry.file.getFullPathName(), isUser);
            node.addChildElement (presetNode.release());
        }
    }
}

void PresetList::fillPresetNode (juce::XmlElement& node, const juce::XmlElement* fileRoot, int itemId,
                                 const juce::String& path, bool isUser)
{
    // A file that does not read as XML leaves only what the scan sets.
    if (fileRoot != nullptr)
        node = *fileRoot;

    node.setTagName (presetNodeTagOf (itemId));
    node.setAttribute (itemIdAttribute, itemId);
    node.setAttribute (fileAttribute, path);
    node.setAttribute (isUserAttribute, isUser ? "1" : "0");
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

    return findNodeByItemId (root, itemId);
}

bool PresetList::refreshPresetNode (int itemId, const juce::XmlElement& fileRoot)
{
    auto* node = itemId >= 1 && itemId <= itemCounter ? findNodeByItemId (root, itemId) : nullptr;

    if (node == nullptr)
        return false;

    const auto listedAs = [] (const juce::XmlElement& preset)
    {
        return juce::StringArray { preset.getStringAttribute (uidAttribute), preset.getStringAttribute (nameAttribute),
                                   preset.hasAttribute (uidAttribute) ? "listed" : "" };
    };

    const auto before = listedAs (*node);
    const auto path = node->getStringAttribute (fileAttribute);    // a copy: the node is replaced
    fillPresetNode (*node, &fileRoot, itemId, path, node->getBoolAttribute (isUserAttribute));
    return listedAs (*node) != before;
}

bool PresetList::findPresetByFile (const juce::String& path, PresetListEntry& entry) const
{
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
        return false;

    return readEntry (findNodeByFile (root, path), entry);
}

bool PresetList::findSamePreset (const PresetListEntry& wanted, PresetListEntry& entry) const
{
    if (wanted.presetFile == juce::File())
        return findPresetByUid (wanted.uid, entry);

    return readEntry (findNodeByFile (root, wanted.presetFile.getFullPathName()), entry);
}

int PresetList::findSelectableNeighbour (int itemId, int step) const
{
    for (auto id = itemId + step; id >= 1 && id <= itemCounter; id += step)
        if (const auto* node = findPresetNode (id); node != nullptr && node->hasAttribute (uidAttribute))
            return id;

    return 0;
}

//==============================================================================
const juce::XmlElement* PresetList::findCurrentNode() const
{
    return findCurrentNodeIn (root, processor.currentPresetUid, processor.currentPresetFile);
}

juce::XmlElement* PresetList::findCurrentNode()
{
    return findCurrentNodeIn (root, processor.currentPresetUid, processor.currentPresetFile);
}

bool PresetList::findCurrentPreset (PresetListEntry& entry) const
{
    return readEntry (findCurrentNode(), entry);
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
    entry.modified = node == findCurrentNode() && ! processor.matchesParameterValues (*node);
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

juce::String PresetList::findFreeUid (const juce::String& uid, const juce::File& target) const
{
    PresetListEntry entry;

    if (! findPresetByUid (uid, entry))
        return uid;

    // Derived from the new path; when even that is taken, from the path and a counter.
    const auto path = target.getFullPathName();
    auto candidate = PresetFolder::createPresetUid (path);

    for (int attempt = 1; findPresetByUid (candidate, entry); ++attempt)
    {
        if (attempt > maxUidAttempts)
            return {};

        candidate = PresetFolder::createPresetUid (path + "#" + juce::String (attempt));
    }

    return candidate;
}

bool PresetList::storeCurrentValues()
{
    auto* current = findCurrentNode();

    if (current == nullptr)
        return false;

    processor.writeParameterValues (*current);
    return true;
}

//==============================================================================
void PresetList::fillSelector (juce::ComboBox& selector) const
{
    selector.clear (juce::dontSendNotification);

    int added = 0;
    fillMenu (root, selector, added);

    if (const auto* current = findCurrentNode())
        selector.setSelectedId (current->getIntAttribute (itemIdAttribute), juce::dontSendNotification);
}

void PresetList::fillMenu (const juce::XmlElement& node, juce::ComboBox& selector, int& added) const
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

            ++added;
            selector.addItem (text, child->getIntAttribute (itemIdAttribute));
        }
        else if (child->getNumChildElements() > 0)
        {
            if (added != 0)
                selector.addSeparator();

            selector.addSectionHeading (child->getTagName());
            fillMenu (*child, selector, added);
        }
    }
}
} // namespace cmn
