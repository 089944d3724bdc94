/*
 * Keeps the processor's parameters and the preset files in step for the editor, the toolbar and
 * the preset selector. The constructor points the selector's onChange at loadPresetByItemId and
 * listens to every parameter. A pick goes through selectPreset, which asks about unsaved changes,
 * then through the selector's chooseItem, whose onChange loads the file and makes its preset
 * current in setCurrentPreset. Parameter changes only raise a flag; the star is checked later on
 * the message thread. Saves ask CurrentPresetFile whether the file still holds what was last seen,
 * and every question is an overlay dialog over the editor found above the selector.
 */
#include "presets/PluginPresetManager.h"

#include "platform/ExternalOpener.h"
#include "platform/PathKind.h"
#include "presets/AfterSaveCallback.h"
#include "presets/AskUserAboutChangedFile.h"
#include "presets/AskUserAboutDelete.h"
#include "presets/AskUserAboutPresetName.h"
#include "presets/AskUserAboutSaveChanges.h"
#include "presets/PluginPresetCombo.h"
#include "presets/PresetFiles.h"
#include "processor/PluginProcessor.h"
#include "product/KestrelonProduct.h"
#include "ui/FullClientDialog.h"
#include "ui/ModalWindows.h"
#include "ui/MessageDialog.h"

namespace cmn
{
namespace
{
// The name Save As proposes when no preset is current; it is made unique before it is shown.
const juce::String proposedNewPreset { "My preset" };
// The name a dropped file gets when it holds no name attribute.
const juce::String droppedPresetName { "dropped_preset" };

constexpr bool dialogDim = true;   // the dialogs veil the editor

// One title for every failed write, whether from Save, Save As or a drop.
const juce::String writeErrorTitle { "Write error!" };

/** "Unable to <action> '<path>': <reason>", such as "write file" or "create folder". */
juce::String describeFailure (const juce::String& action, const juce::File& file, const juce::Result& failure)
{
    return "Unable to " + action + " '" + file.getFullPathName() + "': " + failure.getErrorMessage();
}
} // namespace

//==============================================================================
PluginPresetManager::PluginPresetManager (PluginProcessor& processorToUse, const juce::String& subPath,
                                          PluginPresetCombo* selector)
    : processor (processorToUse),
      presetFolder (subPath),
      presetCombo (selector),
      presetList (processorToUse)
{
    // Without a selector nothing can trigger a load through onChange; selectPreset then loads
    // directly.
    if (selector != nullptr)
    {
        // Runs once chooseItem has selected an item: it loads that item's preset, then tells the
        // selector's listeners, such as the toolbar.
        selector->onChange = [this]
        {
            // Fetched again through the safe pointer rather than captured, so a selector that has
            // gone is never touched.
            if (auto* combo = getPresetCombo())
            {
                loadPresetByItemId (combo->getSelectedId());
                combo->sendChangeMessage();
            }
        };
    }

    // Every parameter reports here, so any change, from the editor, the host or automation, leads
    // to a new check of the star.
    for (auto* parameter : processor.getParameters())
        parameter->addListener (this);

    // The list and the current preset are set up last, once the members it reads exist.
    restoreCurrentPreset();
}

PluginPresetManager::~PluginPresetManager()
{
    // Weak references go null first, so a late folder-opener callback or a deferred import finds
    // no manager.
    masterReference.clear();
    // Drops a modified check still waiting, so it cannot run on the destroyed manager.
    cancelPendingUpdate();

    for (auto* parameter : processor.getParameters())
        parameter->removeListener (this);

    // The onChange lambda captures this; clearing it stops a later selection from reaching the
    // destroyed manager.
    if (auto* combo = getPresetCombo())
        combo->onChange = nullptr;
}

juce::String PluginPresetManager::getDefaultSubPath()
{
    return juce::String (KestrelonProduct::makerName) + "/Plugin_Presets/" + KestrelonProduct::applicationName;
}

//==============================================================================
void PluginPresetManager::restoreCurrentPreset()
{
    // The list must exist first so that restore can find the processor's stored preset in it; the
    // selector is refilled only when restore reports that the selection changed.
    rebuildPresetList();
    const auto selectionChanged = currentFile.restore();

    if (auto* combo = getPresetCombo(); combo != nullptr && selectionChanged)
        presetList.fillSelector (*combo);
}

void PluginPresetManager::rebuildPresetList()
{
    // A missing folder is created so the scan has somewhere to look.
    if (! presetFolder.getFolder().isDirectory())
        presetFolder.ensureExists();

    presetList.rebuild (presetFolder.getFolder());

    if (auto* combo = getPresetCombo())
        presetList.fillSelector (*combo);

    // A rebuild can change which entry is current and whether it differs from its file, so the
    // star is checked again.
    markModifiedCheck();
}

bool PluginPresetManager::findCurrentPreset (PresetListEntry& entry) const
{
    return presetList.findCurrentPreset (entry);
}

//==============================================================================
void PluginPresetManager::selectPreset (int itemId)
{
    // Item ids run from 1 to the list's counter; 0, which the neighbour search returns for none,
    // is ignored here.
    if (itemId < 1 || itemId > presetList.getItemCounter())
        return;

    auto* combo = getPresetCombo();

    // With no selector there is no editor to ask in, so the preset loads at once and any unsaved
    // changes are lost.
    if (combo == nullptr)
    {
        loadPresetByItemId (itemId);
        return;
    }

    // No changes to lose: the selector selects the item and its onChange loads it.
    if (! isCurrentPresetModified())
    {
        combo->chooseItem (itemId);
        return;
    }

    // The question's last argument is true when the current preset cannot be saved over and must
    // be saved as a new one; with no editor nothing happens.
    if (auto* editor = getEditor())
        FullClientDialog::show (*editor, "Preset has changes",
                                std::make_unique<AskUserAboutSaveChanges> (*this, itemId, ! isCurrentPresetUser()),
                                dialogDim);
}

bool PluginPresetManager::loadPresetByItemId (int itemId)
{
    PresetListEntry entry;

    if (! presetList.findPresetByItemId (itemId, entry))
        return false;

    // The default preset's values are always the processor's own defaults. A file the
    // scan could not read is not listed; choosing its item changes no value and leaves
    // no preset current.
    if (itemId == 1 || entry.uid.isEmpty())
    {
        // Item 1 is the built-in default: it applies the processor's default values; any other
        // item here applies the node the list holds for it.
        const auto isDefault = itemId == 1;
        processor.applyParameterValues (isDefault ? processor.defaultParameterValues : *presetList.findPresetNode (itemId));
        // There is no file to watch for changes, so the tracked file is dropped.
        currentFile.forget();
        setCurrentPreset (isDefault ? PluginProcessor::defaultPresetUid : entry.uid, entry.presetFile);
        return true;
    }

    // What the file holds now, not what the scan read: another program may have
    // changed it since.
    bool listChanged = false;

    // Reads the file again; listChanged is set when it now holds another name or preset than the
    // list showed.
    if (! currentFile.readNow (entry, listChanged))
    {
        // The message tells a file that exists but does not parse apart from one that is missing.
        const auto reason = isRegularFile (entry.presetFile) ? juce::Result::fail ("it holds no preset")
                                                             : juce::Result::fail ("No such file or directory");
        tellPlayer ("Read error!", describeFailure ("read file", entry.presetFile, reason));
        // A fresh scan brings the list in line with the folder after the failed read.
        rebuildPresetList();
        return false;
    }

    // Applies the node the list now holds for the item, which the fresh read has just refreshed.
    processor.applyParameterValues (*presetList.findPresetNode (itemId));
    // Looked up again because the fresh read may have changed the entry's uid or name.
    presetList.findPresetByItemId (itemId, entry);
    setCurrentPreset (entry.uid, entry.presetFile);

    // The file now holds another name or preset: the selector shows it.
    if (auto* combo = getPresetCombo(); combo != nullptr && listChanged)
        presetList.fillSelector (*combo);

    return true;
}

void PluginPresetManager::setCurrentPreset (const juce::String& uid, const juce::File& file)
{
    // The current entry is found before the uid changes, so the comparison after it shows whether
    // the same item was chosen again.
    PresetListEntry before, after;
    const auto hadCurrent = findCurrentPreset (before);

    processor.currentPresetUid = uid;
    // The built-in default has no file, so the processor stores an empty path.
    processor.currentPresetFile = file == juce::File() ? juce::String() : file.getFullPathName();

    // The same preset again: its stored values become the current ones.
    if (hadCurrent && findCurrentPreset (after) && after.itemId == before.itemId)
        presetList.storeCurrentValues();

    // Writes every pending parameter value into the tree before the history goes.
    processor.parameterTree.copyState();
    // Undo could otherwise step back into the previous preset's values.
    processor.undoManager.clearUndoHistory();
    // Tells the manager's own listeners that the current preset was set.
    sendChangeMessage();

    // The host keeps the current preset with the sound and what its file holds (the
    // stand-alone window hands it to its settings file at once), so a crash from now
    // on restarts on this preset.
    processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withProgramChanged (true));
}

int PluginPresetManager::findCurrentPresetsNeighbour (int step) const
{
    PresetListEntry entry;
    // 0 when no preset is current, so the can-select checks are false and the select calls do
    // nothing.
    return findCurrentPreset (entry) ? presetList.findSelectableNeighbour (entry.itemId, step) : 0;
}

bool PluginPresetManager::canSelectPreviousPreset() const
{
    // For example, on the first selectable item the search backwards yields 0, so this is false.
    return findCurrentPresetsNeighbour (-1) > 0;
}

bool PluginPresetManager::canSelectNextPreset() const
{
    return findCurrentPresetsNeighbour (1) > 0;
}

void PluginPresetManager::selectPreviousPreset()
{
    // Goes through selectPreset, so unsaved changes are asked about before the step.
    if (const auto previous = findCurrentPresetsNeighbour (-1))
        selectPreset (previous);
}

void PluginPresetManager::selectNextPreset()
{
    if (const auto next = findCurrentPresetsNeighbour (1))
        selectPreset (next);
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
    // Item 1 is the built-in default; going through selectPreset keeps the question about changes.
    selectPreset (1);
}

void PluginPresetManager::openPresetFolder()
{
    const auto folder = presetFolder.getFolder();

    // A missing folder is created first; when that fails the player is told and the opener never
    // runs.
    if (! folder.isDirectory())
    {
        if (const auto created = folder.createDirectory(); created.failed())
        {
            tellPresetFolderFailure ("Couldn't create the preset folder " + folder.getFullPathName() + ": "
                                     + created.getErrorMessage());
            return;
        }
    }

    // The callback can arrive after the manager is destroyed, so it holds only a weak reference
    // and checks it.
    ExternalOpener::get().openInBackground (folder.getFullPathName(),
                                            [weakThis = juce::WeakReference<PluginPresetManager> (this)] (const juce::Result& result)
    {
        if (result.failed() && weakThis != nullptr)
            weakThis->tellPresetFolderFailure (result.getErrorMessage());
    });
}

void PluginPresetManager::tellPresetFolderFailure (const juce::String& failure)
{
    // Every failure is logged, even one that is not shown again.
    juce::Logger::writeToLog (failure);

    // Once per cause: choosing the entry again while the opener keeps failing brings
    // no stream of messages.
    if (toldFolderFailures.contains (failure))
        return;

    toldFolderFailures.add (failure);
    MessageDialog::show (getEditor(), "Open preset folder", failure, MessageDialog::Kind::warning);
}

PluginPresetCombo* PluginPresetManager::getPresetCombo() const noexcept
{
    // The safe pointer yields null once the selector has been deleted.
    return presetCombo.getComponent();
}

juce::AudioProcessorEditor* PluginPresetManager::getEditor() const
{
    // The editor is found by walking up from the selector, so without a selector no dialog or
    // message is shown over an editor.
    if (auto* combo = getPresetCombo())
        return combo->findParentComponentOfClass<juce::AudioProcessorEditor>();

    return nullptr;
}

void PluginPresetManager::tellPlayer (const juce::String& title, const juce::String& message) const
{
    MessageDialog::show (getEditor(), title, message, MessageDialog::Kind::warning);
}

bool PluginPresetManager::wasWritten (const juce::Result& written, const juce::File& file) const
{
    if (written.failed())
        tellPlayer (writeErrorTitle, describeFailure ("write file", file, written));

    // Returns the write's own outcome, so a caller can stop right after a failure that has already
    // been told.
    return written.wasOk();
}

//==============================================================================
void PluginPresetManager::parameterValueChanged (int, float)
{
    // May be called off the message thread: it only marks a check as pending, and the check runs
    // later in handleAsyncUpdate.
    markModifiedCheck();
}

void PluginPresetManager::parameterGestureChanged (int, bool)
{
    // A gesture starting or ending also schedules the check, in the same way as a value change.
    markModifiedCheck();
}

void PluginPresetManager::markModifiedCheck()
{
    markAndUpdate (modifiedCheckPending);
}

void PluginPresetManager::handleAsyncUpdate()
{
    // Only the pending flag triggers the star check.
    if (isFlagSet (modifiedCheckPending))
        updateModifiedMark();
}

void PluginPresetManager::updateModifiedMark()
{
    PresetListEntry entry;
    auto* combo = getPresetCombo();

    // Without a current preset the mark stays as it was.
    if (combo != nullptr && findCurrentPreset (entry) && entry.itemId > 0)
    {
        // Compared before it is overwritten, so the change message goes out only when the star
        // flips, while the repaint happens every time.
        const auto changed = combo->modified != entry.modified;
        combo->modified = entry.modified;
        combo->repaint();

        // The toolbar's Save follows the mark.
        if (changed)
            combo->sendChangeMessage();
    }
}

//==============================================================================
bool PluginPresetManager::isWritableUserPreset (const PresetListEntry& entry) const
{
    // Both tests must pass: the entry is flagged as a user preset and its file lies in the
    // folder's user area.
    return entry.isUser && presetFolder.isUserFile (entry.presetFile);
}

bool PluginPresetManager::saveCurrentPreset (FollowUp followUp)
{
    PresetListEntry entry;

    // Only a user preset is ever written over; presets elsewhere in the tree stay.
    if (! findCurrentPreset (entry) || ! isWritableUserPreset (entry))
        return false;

    // Never over what another program wrote since, nor in place of a file that went.
    if (const auto onDisk = currentFile.check (entry); onDisk != CurrentPresetFile::OnDisk::asLastSeen)
    {
        // Whether the file is gone or only changed chooses the question; the follow-up waits in
        // that dialog.
        askAboutFileOnDisk (entry, onDisk == CurrentPresetFile::OnDisk::gone, std::move (followUp));
        return false;
    }

    return writeCurrentPreset (std::move (followUp));
}

void PluginPresetManager::askAboutFileOnDisk (const PresetListEntry& entry, bool isGone, FollowUp followUp)
{
    if (auto* editor = getEditor())
        FullClientDialog::show (*editor, AskUserAboutChangedFile::getTitle (isGone),
                                std::make_unique<AskUserAboutChangedFile> (*this, entry, isGone, std::move (followUp)),
                                dialogDim);
}

bool PluginPresetManager::writeCurrentPreset (FollowUp followUp)
{
    PresetListEntry entry;

    if (! findCurrentPreset (entry) || ! isWritableUserPreset (entry))
        return false;

    // A file that went since the player was asked about it is not made again.
    if (! isRegularFile (entry.presetFile))
    {
        askAboutFileOnDisk (entry, true, std::move (followUp));
        return false;
    }

    // Writes the current values into the existing file, keeping what else it holds; a failure has
    // been told and nothing else changes.
    if (! wasWritten (currentFile.writeValues (entry), entry.presetFile))
        return false;

    // The same uid again, so setCurrentPreset stores the current values as the preset's own, which
    // clears its modified state; the check then updates the star.
    setCurrentPreset (entry.uid, entry.presetFile);
    markModifiedCheck();

    // Reports success with 1, for example to the callback that selects the target of the
    // save-changes question.
    if (followUp != nullptr)
        followUp->modalStateFinished (1);

    return true;
}

void PluginPresetManager::askUserToSavePresetAs (FollowUp followUp)
{
    auto* editor = getEditor();

    if (editor == nullptr)
        return;

    PresetListEntry entry;
    // The current preset's name, or "My preset", made unique so it names no existing preset.
    const auto proposed = findCurrentPreset (entry) ? entry.presetName : proposedNewPreset;

    FullClientDialog::show (*editor, "Save Preset As",
                            std::make_unique<AskUserAboutPresetName> (*this, presetList.makeUniquePresetName (proposed),
                                                                      std::move (followUp)),
                            dialogDim);
}

bool PluginPresetManager::saveAsNewPreset (const juce::String& name)
{
    // Made unique again because the name typed in may match an existing preset.
    const auto uniqueName = presetList.makeUniquePresetName (name);
    juce::File file;

    if (const auto folderMade = presetFolder.createNewUserFile (uniqueName, file); folderMade.failed())
    {
        tellPlayer (writeErrorTitle, describeFailure ("create folder", file.getParentDirectory(), folderMade));
        return false;
    }

    // The new preset's uid is made from its file's path.
    const auto uid = PresetFolder::createPresetUid (file.getFullPathName());

    const auto element = PresetFolder::createPresetXml (processor, uid, uniqueName);

    if (! wasWritten (currentFile.write (*element, file, false), file))
        return false;

    // Made current before the rebuild, so the new scan finds it as the current preset.
    setCurrentPreset (uid, file);
    rebuildPresetList();
    return true;
}

void PluginPresetManager::saveChangesThenSelect (const PresetListEntry& target, bool saveAsNew)
{
    // Without a selector there is no editor for the dialogs that follow.
    if (getPresetCombo() == nullptr)
        return;

    if (saveAsNew)
    {
        // The callback carries the target and runs only after a confirmed, successful save.
        askUserToSavePresetAs (std::make_unique<AfterSaveCallback> (*this, target));
        return;
    }

    // The target follows a save only: one that failed has told the player, and the
    // changes and the preset stay.
    saveCurrentPreset (std::make_unique<AfterSaveCallback> (*this, target));
}

void PluginPresetManager::askUserToDeletePreset()
{
    auto* editor = getEditor();
    PresetListEntry entry;

    if (editor == nullptr || ! findCurrentPreset (entry))
        return;

    FullClientDialog::show (*editor, "Delete Preset", std::make_unique<AskUserAboutDelete> (*this, entry), dialogDim);
}

bool PluginPresetManager::deletePreset (const juce::File& file)
{
    PresetListEntry wanted, entry;
    wanted.presetFile = file;

    // Refuses an empty file, a file not in the list and any preset that may not be deleted.
    if (file == juce::File() || ! presetList.findSamePreset (wanted, entry) || ! isWritableUserPreset (entry))
        return false;

    // The file goes first: when it cannot, nothing else has changed.
    const auto removed = PresetFiles::removeFile (entry.presetFile);

    if (removed.failed())
    {
        tellPlayer ("Delete error!", describeFailure ("delete file", entry.presetFile, removed));
        return false;
    }

    // The preset after it becomes current, else the one before; files that cannot be
    // read are stepped over.
    PresetListEntry current;

    // Only when the deleted preset was current does a neighbour load; the ids come from the list
    // before the rebuild below.
    if (findCurrentPreset (current) && current.itemId == entry.itemId)
    {
        const auto after = presetList.findSelectableNeighbour (entry.itemId, 1);
        // With no neighbour either way the id is 0, which finds no entry and loads nothing.
        loadPresetByItemId (after > 0 ? after : presetList.findSelectableNeighbour (entry.itemId, -1));
    }

    // The scan drops the deleted file from the list and the selector.
    rebuildPresetList();
    return true;
}

//==============================================================================
bool PluginPresetManager::isInterestedInPresetFiles (const juce::StringArray& paths) const
{
    // One matching path is enough.
    for (const auto& path : paths)
        if (PresetFolder::hasPresetExtension (path))
            return true;

    return false;
}

void PluginPresetManager::importPresetFiles (const juce::StringArray& paths)
{
    // A drop while a dialog is open waits for it to close: the dialog's answer acts on
    // the list it was asked about, and a preset loaded behind it would be a surprise.
    if (auto* editor = getEditor())
    {
        // The paths are copied into the callback, which runs after the manager may have gone, so
        // it checks the weak reference first.
        ModalWindows::callWhenNoneInFront (*editor, [weakThis = juce::WeakReference<PluginPresetManager> (this), paths]
        {
            if (weakThis != nullptr)
                weakThis->importPresetFilesNow (paths);
        });

        return;
    }

    // With no editor there is no dialog to wait for.
    importPresetFilesNow (paths);
}

void PluginPresetManager::importPresetFilesNow (const juce::StringArray& paths)
{
    const auto& uidAttribute = PresetFolder::uidAttribute;
    const auto& nameAttribute = PresetFolder::nameAttribute;
    juce::String lastWritten;
    juce::StringArray failures;

    for (const auto& path : paths)
    {
        // Only regular files: a pipe or a device with the extension is never opened.
        if (! PresetFolder::hasPresetExtension (path) || ! juce::File::isAbsolutePath (path)
            || ! isRegularFile (juce::File (path)))
            continue;

        // Filled from the file under the tag the list's own nodes carry.
        juce::XmlElement node (presetList.getPresetNodeTag());
        PresetFolder::readPresetFile (juce::File (path), node);

        const auto name = node.hasAttribute (nameAttribute) ? node.getStringAttribute (nameAttribute)
                                                            : droppedPresetName;
        // A unique name means a drop never writes over an existing preset; dropping the same file
        // twice gives two presets.
        const auto uniqueName = presetList.makeUniquePresetName (name);
        node.setAttribute (nameAttribute, uniqueName);

        juce::File target;

        if (const auto folderMade = presetFolder.createNewUserFile (uniqueName, target); folderMade.failed())
        {
            failures.add (describeFailure ("create folder", target.getParentDirectory(), folderMade));
            continue;
        }

        // The dropped uid is kept when free, otherwise findFreeUid gives another; a file without
        // one is written without one.
        if (node.hasAttribute (uidAttribute))
        {
            const auto uid = presetList.findFreeUid (node.getStringAttribute (uidAttribute), target);

            if (uid.isEmpty())
            {
                failures.add (describeFailure ("import file", juce::File (path),
                                                   juce::Result::fail ("every identity it could take is taken")));
                continue;
            }

            node.setAttribute (uidAttribute, uid);
        }

        const auto written = PresetFiles::writePresetFile (node, target, false);

        // Only the last successful copy is remembered, to be selected at the end.
        if (written.wasOk())
            lastWritten = target.getFullPathName();
        else
            failures.add (describeFailure ("write file", target, written));
    }

    // One message for the whole drop.
    if (! failures.isEmpty())
        tellPlayer (writeErrorTitle, failures[0] + (failures.size() > 1 ? "\n" + juce::String (failures.size() - 1)
                                                                           + " more dropped presets could not be written either."
                                                                         : juce::String()));

    // Nothing was written, or the last copy has gone since, so the list stays as it is.
    if (lastWritten.isEmpty() || ! juce::File (lastWritten).existsAsFile())
        return;

    // The rebuild gives the new files their item ids; selectPreset then asks about unsaved changes
    // before loading the last one.
    rebuildPresetList();

    PresetListEntry entry;

    if (presetList.findPresetByFile (lastWritten, entry))
        selectPreset (entry.itemId);
}
} // namespace cmn
