#include "presets/PluginPresetManager.h"

#include "editor/FullClientDialog.h"
#include "editor/PluginEditor.h"
#include "platform/ExternalOpener.h"
#include "platform/PathKind.h"
#include "platform/UserFolders.h"
#include "presets/AskUserAboutDelete.h"
#include "presets/AskUserAboutPresetName.h"
#include "presets/AskUserAboutSaveChanges.h"
#include "presets/PluginPresetCombo.h"
#include "presets/PresetFiles.h"
#include "processor/KestrelonProduct.h"
#include "processor/PluginProcessor.h"

#include <juce_cryptography/juce_cryptography.h>

#include <functional>

namespace cmn
{
const juce::String PluginPresetManager::uidAttribute { "uid" };
const juce::String PluginPresetManager::nameAttribute { "preset_name" };
const juce::String PluginPresetManager::fileAttribute { "preset_file" };
const juce::String PluginPresetManager::itemIdAttribute { "itemId" };
const juce::String PluginPresetManager::isUserAttribute { "is_user" };
const juce::String PluginPresetManager::userFolderName { "User" };
const juce::String PluginPresetManager::defaultPresetName { "default" };

namespace
{
/** Appended to a path before hashing it into a uid; never to change, or new files
    would get other identifiers than the same paths got before. */
const juce::String uidSalt { "Kx7#qe2Lw" };

const juce::String unnamedNewPreset { "My Preset" };
const juce::String proposedNewPreset { "My preset" };
const juce::String droppedPresetName { "dropped_preset" };

constexpr float dialogDim = 0.25f;

/** How many counted uids an import tries before it gives a file up. */
constexpr int maxUidAttempts = 1000;

/** True for a node that the scan made for a preset: only the scan gives a node an
    item id. Every other node below the list's root is a folder. What a preset node
    holds inside comes from its file and is never searched or listed. */
bool isPresetNode (const juce::XmlElement& node)
{
    return node.hasAttribute (PluginPresetManager::itemIdAttribute);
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

bool hasPresetExtension (const juce::String& path)
{
    // The extension is the text from the last dot after the last separator.
    const auto name = path.fromLastOccurrenceOf ("/", false, false);
    const auto dot = name.lastIndexOfChar ('.');
    return dot >= 0 && name.substring (dot).equalsIgnoreCase (PluginPresetManager::getPresetFileExtension());
}
} // namespace

//==============================================================================
/** Selects the preset chosen before the save-changes question, once the save as has
    been confirmed; found again by uid, since the save renumbered the list. */
class PluginPresetManager::AfterSaveCallback  : public juce::ModalComponentManager::Callback
{
public:
    AfterSaveCallback (PluginPresetManager& owner, const juce::String& uid)
        : manager (&owner), targetUid (uid)
    {
    }

    void modalStateFinished (int result) override
    {
        if (result <= 0 || manager == nullptr)
            return;

        PresetListEntry entry;

        if (manager->findPresetByUid (targetUid, entry))
            if (auto* combo = manager->getPresetCombo())
                combo->setSelectedId (entry.itemId, juce::sendNotificationAsync);
    }

private:
    juce::WeakReference<PluginPresetManager> manager;
    juce::String targetUid;
};

//==============================================================================
PluginPresetManager::PluginPresetManager (PluginProcessor& processorToUse, const juce::String& subPath,
                                          PluginPresetCombo* selector)
    : processor (processorToUse),
      presetFolder (getUserDocumentsFolder().getChildFile (subPath)),
      presetCombo (selector),
      presetList (juce::String (KestrelonProduct::makerName) + "_" + KestrelonProduct::applicationName)
{
    if (selector != nullptr)
    {
        selector->onChange = [this]
        {
            if (auto* combo = getPresetCombo())
            {
                loadPresetByItemId (combo->getSelectedId());
                combo->sendChangeMessage();
            }
        };
    }

    for (auto* parameter : processor.getParameters())
        parameter->addListener (this);

    rebuildPresetList();
}

PluginPresetManager::~PluginPresetManager()
{
    masterReference.clear();
    cancelPendingUpdate();

    for (auto* parameter : processor.getParameters())
        parameter->removeListener (this);

    if (auto* combo = getPresetCombo())
        combo->onChange = nullptr;
}

juce::String PluginPresetManager::getDefaultSubPath()
{
    return juce::String (KestrelonProduct::makerName) + "/Plugin_Presets/" + KestrelonProduct::applicationName;
}

juce::String PluginPresetManager::getPresetFileExtension()
{
    return KestrelonProduct::presetFileExtension;
}

//==============================================================================
bool PluginPresetManager::ensurePresetFolderExists()
{
    if (presetFolder.isDirectory())
        return true;

    return presetFolder.createDirectory().wasOk();
}

std::unique_ptr<juce::XmlElement> PluginPresetManager::createPresetXml (const juce::String& uid,
                                                                        const juce::String& name) const
{
    auto element = std::make_unique<juce::XmlElement> (KestrelonProduct::applicationName);
    element->setAttribute (uidAttribute, uid);
    element->setAttribute (nameAttribute, name);
    processor.writeParameterValues (*element);
    return element;
}

bool PluginPresetManager::writePresetFile (const juce::XmlElement& element, const juce::File& file, bool failIfExists)
{
    if (failIfExists && pathIsTaken (file))
        return false;

    if (PresetFiles::writeXmlFileAtomically (element, file, false))
        return true;

    if (! failIfExists)
        showWriteError (file);

    return false;
}

void PluginPresetManager::showWriteError (const juce::File& file) const
{
    juce::NativeMessageBox::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Write error!",
                                                 "Unable to write file '" + file.getFileName() + "'",
                                                 nullptr, nullptr);
}

void PluginPresetManager::readPresetFile (const juce::File& file, juce::XmlElement& node)
{
    if (auto root = PresetFiles::readPresetXml (file))
        node = *root;
}

juce::String PluginPresetManager::createPresetUid (const juce::String& path)
{
    const auto digits = juce::MD5 ((path + uidSalt).toUTF8()).toHexString().toUpperCase();

    return "{" + digits.substring (0, 8) + "-" + digits.substring (8, 12) + "-" + digits.substring (12, 16)
           + "-" + digits.substring (16, 20) + "-" + digits.substring (20, 32) + "}";
}

bool PluginPresetManager::presetNameExists (const juce::String& name) const
{
    return presetNameExists (name, presetList);
}

bool PluginPresetManager::presetNameExists (const juce::String& name, const juce::XmlElement& node)
{
    return findNode (node, nameAttribute, [&name] (const juce::XmlElement& preset)
    {
        return preset.getStringAttribute (nameAttribute).equalsIgnoreCase (name);
    }) != nullptr;
}

juce::String PluginPresetManager::makeUniquePresetName (const juce::String& name) const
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

//==============================================================================
juce::String PluginPresetManager::getPresetNodeTag() const
{
    return "preset" + juce::String (itemCounter);
}

void PluginPresetManager::rebuildPresetList()
{
    itemCounter = 0;
    presetList.deleteAllChildElements();

    if (! presetFolder.isDirectory())
        ensurePresetFolderExists();

    appendDefaultPreset();
    scanPresetFolder (presetList, presetFolder, false);
    refillSelector();
    markModifiedCheck();
}

void PluginPresetManager::appendDefaultPreset()
{
    itemCounter = 1;
    auto* node = presetList.createNewChildElement (getPresetNodeTag());

    for (int i = 0; i < processor.defaultParameterValues.getNumAttributes(); ++i)
        node->setAttribute (processor.defaultParameterValues.getAttributeName (i),
                            processor.defaultParameterValues.getAttributeValue (i));

    node->setAttribute (uidAttribute, PluginProcessor::defaultPresetUid);
    node->setAttribute (nameAttribute, defaultPresetName);
    node->setAttribute (itemIdAttribute, 1);
    node->setAttribute (isUserAttribute, "0");
}

void PluginPresetManager::scanPresetFolder (juce::XmlElement& node, const juce::File& folder, bool isUser, int depth)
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
            scanPresetFolder (*folderNode, entry.file, name == userFolderName, depth + 1);
            node.addChildElement (folderNode.release());
        }
        else if (hasPresetExtension (name))
        {
            ++itemCounter;
            auto presetNode = std::make_unique<juce::XmlElement> (getPresetNodeTag());
            readPresetFile (entry.file, *presetNode);
            presetNode->setTagName (getPresetNodeTag());
            presetNode->setAttribute (itemIdAttribute, itemCounter);
            presetNode->setAttribute (fileAttribute, entry.file.getFullPathName());
            presetNode->setAttribute (isUserAttribute, isUser ? "1" : "0");
            node.addChildElement (presetNode.release());
        }
    }
}

void PluginPresetManager::refillSelector()
{
    auto* combo = getPresetCombo();

    if (combo == nullptr)
        return;

    combo->clear (juce::dontSendNotification);

    int added = 0;
    int selected = 0;
    fillPresetMenu (presetList, *combo, added, selected);

    if (selected > 0)
        combo->setSelectedId (selected, juce::dontSendNotification);
}

void PluginPresetManager::fillPresetMenu (const juce::XmlElement& node, PluginPresetCombo& selector,
                                          int& added, int& selected) const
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
            fillPresetMenu (*child, selector, added, selected);
        }
    }
}

//==============================================================================
bool PluginPresetManager::findPresetByUid (const juce::String& uid, PresetListEntry& entry) const
{
    return findPresetByUid (uid, entry, presetList);
}

bool PluginPresetManager::findPresetByUid (const juce::String& uid, PresetListEntry& entry,
                                           const juce::XmlElement& node) const
{
    if (uid.isEmpty())
        return false;

    const auto* found = findNode (node, uidAttribute, [&uid] (const juce::XmlElement& preset)
    {
        return preset.getStringAttribute (uidAttribute) == uid;
    });

    return readEntry (found, entry);
}

bool PluginPresetManager::findPresetByItemId (int itemId, PresetListEntry& entry) const
{
    return findPresetByItemId (itemId, entry, presetList);
}

bool PluginPresetManager::findPresetByItemId (int itemId, PresetListEntry& entry,
                                              const juce::XmlElement& node) const
{
    if (itemId < 1 || itemId > itemCounter)
        return false;

    const auto* found = findNode (node, itemIdAttribute, [itemId] (const juce::XmlElement& preset)
    {
        return preset.getIntAttribute (itemIdAttribute) == itemId;
    });

    return readEntry (found, entry);
}

bool PluginPresetManager::findPresetByFile (const juce::String& path, PresetListEntry& entry) const
{
    return findPresetByFile (path, entry, presetList);
}

bool PluginPresetManager::findPresetByFile (const juce::String& path, PresetListEntry& entry,
                                            const juce::XmlElement& node) const
{
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
        return false;

    const auto* found = findNode (node, fileAttribute, [&path] (const juce::XmlElement& preset)
    {
        return preset.getStringAttribute (fileAttribute).equalsIgnoreCase (path);
    });

    return readEntry (found, entry);
}

bool PluginPresetManager::readEntry (const juce::XmlElement* node, PresetListEntry& entry) const
{
    if (node == nullptr)
        return false;

    entry.uid = node->getStringAttribute (uidAttribute);
    entry.itemId = node->getIntAttribute (itemIdAttribute);
    entry.preset_name = node->getStringAttribute (nameAttribute);

    const auto path = node->getStringAttribute (fileAttribute);
    entry.preset_file = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();

    entry.is_user = node->getBoolAttribute (isUserAttribute);
    entry.modified = entry.uid == processor.currentPresetUid && ! processor.matchesParameterValues (*node);
    return true;
}

bool PluginPresetManager::storeCurrentValues()
{
    return storeCurrentValues (presetList);
}

bool PluginPresetManager::storeCurrentValues (juce::XmlElement& node)
{
    const auto& uid = processor.currentPresetUid;

    const auto* found = findNode (node, uidAttribute, [&uid] (const juce::XmlElement& preset)
    {
        return preset.getStringAttribute (uidAttribute) == uid;
    });

    if (found == nullptr)
        return false;

    // The node was found inside the node this function may change.
    processor.writeParameterValues (*const_cast<juce::XmlElement*> (found));
    return true;
}

//==============================================================================
void PluginPresetManager::selectPreset (int itemId)
{
    if (itemId < 1 || itemId > itemCounter)
        return;

    auto* combo = getPresetCombo();

    if (combo == nullptr)
    {
        loadPresetByItemId (itemId);
        return;
    }

    if (! isCurrentPresetModified())
    {
        combo->setSelectedId (itemId, juce::sendNotificationAsync);
        return;
    }

    if (auto* editor = combo->findParentComponentOfClass<PluginEditor>())
        FullClientDialog::show (*editor, "Preset has changes",
                                std::make_unique<AskUserAboutSaveChanges> (*this, itemId, ! isCurrentPresetUser()),
                                dialogDim);
}

bool PluginPresetManager::loadPresetByItemId (int itemId)
{
    return loadPresetByItemId (itemId, presetList);
}

bool PluginPresetManager::loadPresetByItemId (int itemId, const juce::XmlElement& node)
{
    const auto* found = findNode (node, itemIdAttribute, [itemId] (const juce::XmlElement& preset)
    {
        return preset.getIntAttribute (itemIdAttribute) == itemId;
    });

    if (found == nullptr)
        return false;

    // The default preset's values are always the processor's own defaults.
    const auto isDefault = itemId == 1;
    const juce::XmlElement values (isDefault ? processor.defaultParameterValues : *found);
    processor.applyParameterValues (values);

    setCurrentPreset (isDefault ? PluginProcessor::defaultPresetUid : found->getStringAttribute (uidAttribute));
    return true;
}

void PluginPresetManager::setCurrentPreset (const juce::String& uid)
{
    if (uid != processor.currentPresetUid)
        processor.currentPresetUid = uid;
    else
        storeCurrentValues();

    // Writes every pending parameter value into the tree before the history goes.
    processor.parameterTree.copyState();
    processor.undoManager.clearUndoHistory();
    sendChangeMessage();
}

bool PluginPresetManager::canSelectPreviousPreset() const
{
    PresetListEntry entry;
    return findPresetByUid (processor.currentPresetUid, entry) && entry.itemId > 1;
}

bool PluginPresetManager::canSelectNextPreset() const
{
    PresetListEntry entry;
    return findPresetByUid (processor.currentPresetUid, entry) && entry.itemId < itemCounter;
}

void PluginPresetManager::selectPreviousPreset()
{
    PresetListEntry entry;

    if (findPresetByUid (processor.currentPresetUid, entry) && entry.itemId > 1)
        selectPreset (entry.itemId - 1);
}

void PluginPresetManager::selectNextPreset()
{
    PresetListEntry entry;

    if (findPresetByUid (processor.currentPresetUid, entry) && entry.itemId < itemCounter)
        selectPreset (entry.itemId + 1);
}

bool PluginPresetManager::isCurrentPresetUser() const
{
    PresetListEntry entry;
    return findPresetByUid (processor.currentPresetUid, entry) && entry.is_user;
}

bool PluginPresetManager::isCurrentPresetModified() const
{
    PresetListEntry entry;
    return findPresetByUid (processor.currentPresetUid, entry) && entry.modified;
}

void PluginPresetManager::resetToDefaultPreset()
{
    selectPreset (1);
}

void PluginPresetManager::openPresetFolder()
{
    ensurePresetFolderExists();

    if (presetFolder.isDirectory())
        openExternallyInBackground (presetFolder.getFullPathName());
}

PluginPresetCombo* PluginPresetManager::getPresetCombo() const noexcept
{
    return presetCombo.getComponent();
}

juce::AudioProcessorEditor* PluginPresetManager::getEditor() const
{
    if (auto* combo = getPresetCombo())
        return combo->findParentComponentOfClass<juce::AudioProcessorEditor>();

    return nullptr;
}

//==============================================================================
void PluginPresetManager::parameterValueChanged (int, float)
{
    markModifiedCheck();
}

void PluginPresetManager::parameterGestureChanged (int, bool)
{
    markModifiedCheck();
}

void PluginPresetManager::markModifiedCheck()
{
    markAndUpdate (modifiedCheckPending);
}

void PluginPresetManager::handleAsyncUpdate()
{
    if (isFlagSet (modifiedCheckPending))
        updateModifiedMark();
}

void PluginPresetManager::updateModifiedMark()
{
    PresetListEntry entry;
    auto* combo = getPresetCombo();

    if (combo != nullptr && findPresetByUid (processor.currentPresetUid, entry) && entry.itemId > 0)
    {
        combo->modified = entry.modified;
        combo->repaint();
    }
}

//==============================================================================
bool PluginPresetManager::isWritableUserPreset (const PresetListEntry& entry) const
{
    const auto folder = entry.preset_file.getParentDirectory();

    return entry.is_user
           && entry.preset_file != juce::File()
           && folder.getFileName() == userFolderName
           && folder.isAChildOf (presetFolder)
           && ! entry.preset_file.isDirectory();
}

bool PluginPresetManager::saveCurrentPreset()
{
    PresetListEntry entry;

    // Only a user preset is ever written over; presets elsewhere in the tree stay.
    if (! findPresetByUid (processor.currentPresetUid, entry) || ! isWritableUserPreset (entry))
        return false;

    const auto element = createPresetXml (entry.uid, entry.preset_name);

    if (! PresetFiles::writeXmlFileAtomically (*element, entry.preset_file, true))
        return false;

    setCurrentPreset (entry.uid);
    markModifiedCheck();
    return true;
}

void PluginPresetManager::askUserToSavePresetAs (FollowUp followUp)
{
    auto* editor = getEditor();

    if (editor == nullptr)
        return;

    PresetListEntry entry;
    const auto proposed = findPresetByUid (processor.currentPresetUid, entry) ? entry.preset_name
                                                                              : proposedNewPreset;

    FullClientDialog::show (*editor, "Save Preset As",
                            std::make_unique<AskUserAboutPresetName> (*this, makeUniquePresetName (proposed),
                                                                      std::move (followUp)),
                            dialogDim);
}

juce::File PluginPresetManager::getUserFolder() const
{
    return presetFolder.getChildFile (userFolderName);
}

bool PluginPresetManager::saveAsNewPreset (const juce::String& name)
{
    const auto uniqueName = makeUniquePresetName (name);
    const auto userFolder = getUserFolder();
    userFolder.createDirectory();

    const auto file = PresetFiles::createNonexistentFile (userFolder, uniqueName, getPresetFileExtension());
    const auto uid = createPresetUid (file.getFullPathName());

    if (! writePresetFile (*createPresetXml (uid, uniqueName), file, false))
        return false;

    setCurrentPreset (uid);
    rebuildPresetList();
    return true;
}

void PluginPresetManager::saveChangesThenSelect (int targetItemId, bool saveAsNew)
{
    auto* combo = getPresetCombo();

    if (combo == nullptr)
        return;

    if (saveAsNew)
    {
        FollowUp followUp;
        PresetListEntry target;

        if (targetItemId >= 1)
            followUp = std::make_unique<AfterSaveCallback> (*this, findPresetByItemId (targetItemId, target) ? target.uid
                                                                                                              : juce::String());

        askUserToSavePresetAs (std::move (followUp));
        return;
    }

    saveCurrentPreset();
    combo->setSelectedId (targetItemId, juce::sendNotificationAsync);
}

void PluginPresetManager::askUserToDeletePreset()
{
    auto* editor = getEditor();
    PresetListEntry entry;

    if (editor == nullptr || ! findPresetByUid (processor.currentPresetUid, entry))
        return;

    FullClientDialog::show (*editor, "Delete Preset",
                            std::make_unique<AskUserAboutDelete> (*this, processor.currentPresetUid),
                            dialogDim);
}

bool PluginPresetManager::deletePreset (const juce::String& uid)
{
    PresetListEntry entry;

    if (! findPresetByUid (uid, entry) || ! isWritableUserPreset (entry))
        return false;

    loadPresetByItemId (entry.itemId < itemCounter ? entry.itemId + 1 : entry.itemId - 1);

    if (entry.preset_file.deleteFile())
        rebuildPresetList();

    return true;
}

//==============================================================================
bool PluginPresetManager::isInterestedInPresetFiles (const juce::StringArray& paths) const
{
    for (const auto& path : paths)
        if (hasPresetExtension (path))
            return true;

    return false;
}

juce::String PluginPresetManager::findFreeUid (const juce::String& uid, const juce::File& target) const
{
    PresetListEntry entry;

    if (! findPresetByUid (uid, entry))
        return uid;

    // Derived from the new path; when even that is taken, from the path and a counter.
    const auto path = target.getFullPathName();
    auto candidate = createPresetUid (path);

    for (int attempt = 1; findPresetByUid (candidate, entry); ++attempt)
    {
        if (attempt > maxUidAttempts)
            return {};

        candidate = createPresetUid (path + "#" + juce::String (attempt));
    }

    return candidate;
}

void PluginPresetManager::importPresetFiles (const juce::StringArray& paths)
{
    juce::String lastWritten;

    for (const auto& path : paths)
    {
        // Only regular files: a pipe or a device with the extension is never opened.
        if (! hasPresetExtension (path) || ! juce::File::isAbsolutePath (path)
            || ! isRegularFile (juce::File (path)))
            continue;

        juce::XmlElement node (getPresetNodeTag());
        readPresetFile (juce::File (path), node);

        const auto name = node.hasAttribute (nameAttribute) ? node.getStringAttribute (nameAttribute)
                                                            : droppedPresetName;
        const auto uniqueName = makeUniquePresetName (name);
        node.setAttribute (nameAttribute, uniqueName);

        const auto userFolder = getUserFolder();
        userFolder.createDirectory();
        const auto target = PresetFiles::createNonexistentFile (userFolder, uniqueName, getPresetFileExtension());

        if (node.hasAttribute (uidAttribute))
        {
            const auto uid = findFreeUid (node.getStringAttribute (uidAttribute), target);

            if (uid.isEmpty())
                continue;

            node.setAttribute (uidAttribute, uid);
        }

        if (writePresetFile (node, target, true))
            lastWritten = target.getFullPathName();
    }

    if (lastWritten.isEmpty() || ! juce::File (lastWritten).existsAsFile())
        return;

    rebuildPresetList();

    PresetListEntry entry;

    if (findPresetByFile (lastWritten, entry))
        selectPreset (entry.itemId);
}
} // namespace cmn
