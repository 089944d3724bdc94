#include "presets/PluginPresetManager.h"

#include "platform/ExternalOpener.h"
#include "platform/PathKind.h"
#include "presets/AskUserAboutDelete.h"
#include "presets/AskUserAboutPresetName.h"
#include "presets/AskUserAboutSaveChanges.h"
#include "presets/PluginPresetCombo.h"
#include "presets/PresetFiles.h"
#include "processor/PluginProcessor.h"
#include "product/KestrelonProduct.h"
#include "ui/FullClientDialog.h"
#include "ui/MessageDialog.h"

namespace cmn
{
namespace
{
const juce::String proposedNewPreset { "My preset" };
const juce::String droppedPresetName { "dropped_preset" };

constexpr bool dialogDim = true;   // the dialogs veil the editor

/** How many counted uids an import tries before it gives a file up. */
constexpr int maxUidAttempts = 1000;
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

        if (manager->presetList.findPresetByUid (targetUid, entry))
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
      presetFolder (subPath),
      presetCombo (selector),
      presetList (processorToUse)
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

//==============================================================================
void PluginPresetManager::rebuildPresetList()
{
    if (! presetFolder.getFolder().isDirectory())
        presetFolder.ensureExists();

    presetList.rebuild (presetFolder.getFolder());

    if (auto* combo = getPresetCombo())
        presetList.fillSelector (*combo);

    markModifiedCheck();
}

bool PluginPresetManager::findCurrentPreset (PresetListEntry& entry) const
{
    return presetList.findPresetByUid (processor.currentPresetUid, entry);
}

//==============================================================================
void PluginPresetManager::selectPreset (int itemId)
{
    if (itemId < 1 || itemId > presetList.getItemCounter())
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

    if (auto* editor = getEditor())
        FullClientDialog::show (*editor, "Preset has changes",
                                std::make_unique<AskUserAboutSaveChanges> (*this, itemId, ! isCurrentPresetUser()),
                                dialogDim);
}

bool PluginPresetManager::loadPresetByItemId (int itemId)
{
    const auto* found = presetList.findPresetNode (itemId);

    if (found == nullptr)
        return false;

    // The default preset's values are always the processor's own defaults.
    const auto isDefault = itemId == 1;
    const juce::XmlElement values (isDefault ? processor.defaultParameterValues : *found);
    processor.applyParameterValues (values);

    setCurrentPreset (isDefault ? PluginProcessor::defaultPresetUid
                                : found->getStringAttribute (PresetFolder::uidAttribute));
    return true;
}

void PluginPresetManager::setCurrentPreset (const juce::String& uid)
{
    if (uid != processor.currentPresetUid)
        processor.currentPresetUid = uid;
    else
        presetList.storeCurrentValues();

    // Writes every pending parameter value into the tree before the history goes.
    processor.parameterTree.copyState();
    processor.undoManager.clearUndoHistory();
    sendChangeMessage();
}

bool PluginPresetManager::canSelectPreviousPreset() const
{
    PresetListEntry entry;
    return findCurrentPreset (entry) && entry.itemId > 1;
}

bool PluginPresetManager::canSelectNextPreset() const
{
    PresetListEntry entry;
    return findCurrentPreset (entry) && entry.itemId < presetList.getItemCounter();
}

void PluginPresetManager::selectPreviousPreset()
{
    PresetListEntry entry;

    if (findCurrentPreset (entry) && entry.itemId > 1)
        selectPreset (entry.itemId - 1);
}

void PluginPresetManager::selectNextPreset()
{
    PresetListEntry entry;

    if (findCurrentPreset (entry) && entry.itemId < presetList.getItemCounter())
        selectPreset (entry.itemId + 1);
}

bool PluginPresetManager::isCurrentPresetUser() const
{
    PresetListEntry entry;
    return findCurrentPreset (entry) && entry.isUser;
}

bool PluginPresetManager::isCurrentPresetModified() const
{
    PresetListEntry entry;
    return findCurrentPreset (entry) && entry.modified;
}

void PluginPresetManager::resetToDefaultPreset()
{
    selectPreset (1);
}

void PluginPresetManager::openPresetFolder()
{
    const auto folder = presetFolder.getFolder();

    if (! folder.isDirectory())
    {
        if (const auto created = folder.createDirectory(); created.failed())
        {
            tellPresetFolderFailure ("Couldn't create the preset folder " + folder.getFullPathName() + ": "
                                     + created.getErrorMessage());
            return;
        }
    }

    ExternalOpener::get().openInBackground (folder.getFullPathName(),
                                            [weakThis = juce::WeakReference<PluginPresetManager> (this)] (const juce::Result& result)
    {
        if (result.failed() && weakThis != nullptr)
            weakThis->tellPresetFolderFailure (result.getErrorMessage());
    });
}

void PluginPresetManager::tellPresetFolderFailure (const juce::String& failure)
{
    juce::Logger::writeToLog (failure);

    // Once per cause: choosing the entry again while the opener keeps failing brings
    // no stream of messages.
    if (toldFolderFailures.contains (failure))
        return;

    toldFolderFailures.add (failure);
    MessageDialog::show (getEditor(), "Open preset folder", failure);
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

    if (combo != nullptr && findCurrentPreset (entry) && entry.itemId > 0)
    {
        combo->modified = entry.modified;
        combo->repaint();
    }
}

//==============================================================================
bool PluginPresetManager::isWritableUserPreset (const PresetListEntry& entry) const
{
    return entry.isUser && presetFolder.isUserFile (entry.presetFile);
}

bool PluginPresetManager::saveCurrentPreset()
{
    PresetListEntry entry;

    // Only a user preset is ever written over; presets elsewhere in the tree stay.
    if (! findCurrentPreset (entry) || ! isWritableUserPreset (entry))
        return false;

    const auto element = PresetFolder::createPresetXml (processor, entry.uid, entry.presetName);

    if (! PresetFiles::writeXmlFileAtomically (*element, entry.presetFile, true))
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
    const auto proposed = findCurrentPreset (entry) ? entry.presetName : proposedNewPreset;

    FullClientDialog::show (*editor, "Save Preset As",
                            std::make_unique<AskUserAboutPresetName> (*this, presetList.makeUniquePresetName (proposed),
                                                                      std::move (followUp)),
                            dialogDim);
}

bool PluginPresetManager::saveAsNewPreset (const juce::String& name)
{
    const auto uniqueName = presetList.makeUniquePresetName (name);
    const auto file = presetFolder.createNewUserFile (uniqueName);
    const auto uid = PresetFolder::createPresetUid (file.getFullPathName());

    if (! PresetFolder::writePresetFile (*PresetFolder::createPresetXml (processor, uid, uniqueName), file, false))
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
            followUp = std::make_unique<AfterSaveCallback> (*this, presetList.findPresetByItemId (targetItemId, target)
                                                                       ? target.uid : juce::String());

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

    if (editor == nullptr || ! findCurrentPreset (entry))
        return;

    FullClientDialog::show (*editor, "Delete Preset",
                            std::make_unique<AskUserAboutDelete> (*this, processor.currentPresetUid),
                            dialogDim);
}

bool PluginPresetManager::deletePreset (const juce::String& uid)
{
    PresetListEntry entry;

    if (! presetList.findPresetByUid (uid, entry) || ! isWritableUserPreset (entry))
        return false;

    loadPresetByItemId (entry.itemId < presetList.getItemCounter() ? entry.itemId + 1 : entry.itemId - 1);

    if (entry.presetFile.deleteFile())
        rebuildPresetList();

    return true;
}

//==============================================================================
bool PluginPresetManager::isInterestedInPresetFiles (const juce::StringArray& paths) const
{
    for (const auto& path : paths)
        if (PresetFolder::hasPresetExtension (path))
            return true;

    return false;
}

juce::String PluginPresetManager::findFreeUid (const juce::String& uid, const juce::File& target) const
{
    PresetListEntry entry;

    if (! presetList.findPresetByUid (uid, entry))
        return uid;

    // Derived from the new path; when even that is taken, from the path and a counter.
    const auto path = target.getFullPathName();
    auto candidate = PresetFolder::createPresetUid (path);

    for (int attempt = 1; presetList.findPresetByUid (candidate, entry); ++attempt)
    {
        if (attempt > maxUidAttempts)
            return {};

        candidate = PresetFolder::createPresetUid (path + "#" + juce::String (attempt));
    }

    return candidate;
}

void PluginPresetManager::importPresetFiles (const juce::StringArray& paths)
{
    const auto& uidAttribute = PresetFolder::uidAttribute;
    const auto& nameAttribute = PresetFolder::nameAttribute;
    juce::String lastWritten;

    for (const auto& path : paths)
    {
        // Only regular files: a pipe or a device with the extension is never opened.
        if (! PresetFolder::hasPresetExtension (path) || ! juce::File::isAbsolutePath (path)
            || ! isRegularFile (juce::File (path)))
            continue;

        juce::XmlElement node (presetList.getPresetNodeTag());
        PresetFolder::readPresetFile (juce::File (path), node);

        const auto name = node.hasAttribute (nameAttribute) ? node.getStringAttribute (nameAttribute)
                                                            : droppedPresetName;
        const auto uniqueName = presetList.makeUniquePresetName (name);
        node.setAttribute (nameAttribute, uniqueName);

        const auto target = presetFolder.createNewUserFile (uniqueName);

        if (node.hasAttribute (uidAttribute))
        {
            const auto uid = findFreeUid (node.getStringAttribute (uidAttribute), target);

            if (uid.isEmpty())
                continue;

            node.setAttribute (uidAttribute, uid);
        }

        if (PresetFolder::writePresetFile (node, target, true))
            lastWritten = target.getFullPathName();
    }

    if (lastWritten.isEmpty() || ! juce::File (lastWritten).existsAsFile())
        return;

    rebuildPresetList();

    PresetListEntry entry;

    if (presetList.findPresetByFile (lastWritten, entry))
        selectPreset (entry.itemId);
}
} // namespace cmn
