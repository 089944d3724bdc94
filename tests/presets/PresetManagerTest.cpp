/*
 * Tests for the plugin's preset manager, run against a real editor over a temporary preset folder
 * that holds the factory preset Fat and the user preset Mine. Each test drives the manager, the
 * selector or the editor. It finds the modal question with openDialog<T>, answers it with
 * clickButton, and pumps the message loop with settle or runMessageLoopUntil, because loads,
 * saves, deletes and imports finish asynchronously. Two parameterised suites cover each answer to
 * the save-changes question and each path to a failed save. The remaining tests cover failed and
 * partial drops, reporting to the host, and dialogs outliving the editor.
 */
#include "presets/PresetFixture.h"

#include "editor/DesktopEvents.h"
#include "platform/SafeXmlReader.h"
#include "presets/AskUserAboutChangedFile.h"
#include "presets/AskUserAboutDelete.h"
#include "presets/AskUserAboutPresetName.h"
#include "presets/AskUserAboutSaveChanges.h"
#include "presets/PresetFiles.h"
#include "presets/PresetFolder.h"
#include "presets/ReadOnlyFolder.h"
#include "support/RecordingOpener.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using cmn::PluginPresetManager;
using cmn::PresetFolder;
using kestrelon::test::PresetFixture;
using kestrelon::test::runMessageLoopUntil;
using kestrelon::test::TemporaryFolder;

using SaveChanges = PluginPresetManager::AskUserAboutSaveChanges;
using PresetName = PluginPresetManager::AskUserAboutPresetName;
using DeleteQuestion = PluginPresetManager::AskUserAboutDelete;

/** A user preset and a preset of another folder, with distinct "drive" values. */
class PresetManagerTest : public PresetFixture
{
protected:
    // Both presets are written before openEditor, so the list built for the editor already holds
    // them; the tests rely on the ids this gives: default 1, Fat 2, Mine 3.
    void SetUp() override
    {
        // The base fixture is set up before any preset file is written.
        PresetFixture::SetUp();
        factoryFile = writePreset ("Factory/f.kstl_preset", "Fat", "{F}", { { "drive", "0.7" } });
        userFile = writePreset ("User/u.kstl_preset", "Mine", "{U}", { { "drive", "0.2" } });
        openEditor();
    }

    // Maps a uid to its item id in the current list, which is the number the selector and
    // selectPreset work with.
    int idOf (const juce::String& uid) const { return entryOf (uid).itemId; }

    /** Makes the preset current through the selector, as a pick in the popup does. */
    void load (const juce::String& uid)
    {
        // selectPreset only starts the load; the uid changes once the message loop has run, so the
        // helper waits for it. A failed ASSERT here only returns from this helper, not from the
        // calling test.
        manager().selectPreset (idOf (uid));
        ASSERT_TRUE (runMessageLoopUntil ([this, uid] { return processor.currentPresetUid == uid; }));
    }

    juce::Array<juce::File> filesIn (const juce::String& folder) const
    {
        // Lists files only, not subfolders, and does not recurse. Tests use the count to prove
        // that no stray preset file was left behind.
        return presetFolder.getChildFile (folder).findChildFiles (juce::File::findFiles, false, "*");
    }

    // Kept so tests can read back the stored drive value, or check the files still exist, after
    // saves and deletes.
    juce::File factoryFile, userFile;
};

//==============================================================================
enum class Answer { yes, no, cancel };

// One row of the answer matrix. The name becomes the test's suffix, and current is the uid loaded
// and then edited. expectedDrive is the processor's value afterwards, and storedUserDrive is what
// u.kstl_preset holds afterwards.
struct SaveChangesCase
{
    const char* name;
    const char* current;
    Answer answer;
    const char* question;
    const char* expectedUid;     // current afterwards
    float expectedDrive;
    float storedUserDrive;
};

class SaveChangesTest : public PresetManagerTest,
                        public ::testing::WithParamInterface<SaveChangesCase>
{
};

TEST_P (SaveChangesTest, SelectingWhileModifiedAsksAndTheAnswerActs)
{
    const auto& c = GetParam();
    // The target is always the other of the two presets: {U} moves to {F}, and {F} moves to {U}.
    const juce::String target = juce::String (c.current) == "{U}" ? "{F}" : "{U}";

    load (c.current);
    // The edit marks the current preset as modified. Rows answered with Cancel expect drive to
    // still read 0.4 at the end.
    modify (0.4f);

    manager().selectPreset (idOf (target));
    auto* question = openDialog<SaveChanges>();
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (question->getParentComponent()->getName(), "Preset has changes");
    EXPECT_EQ (question->getQuestion(), c.question);

    // Turns the row's Answer into the caption of the button to click.
    clickButton (*question, c.answer == Answer::yes ? "Yes" : c.answer == Answer::no ? "No" : "Cancel");
    settle();

    // After "Yes" on a preset that is not a user preset the name is asked for.
    if (auto* nameDialog = openDialog<PresetName>())
    {
        // Accepts the proposed name, so the edited preset is written as a new user preset before
        // the target loads.
        clickButton (*nameDialog, "Ok");
        settle();
    }

    // For Cancel rows the expected uid is already current, so this returns at once. For the
    // others, a timeout is reported by the EXPECT that follows.
    runMessageLoopUntil ([this, &c] { return processor.currentPresetUid == c.expectedUid; });
    EXPECT_EQ (processor.currentPresetUid, c.expectedUid);
    EXPECT_FLOAT_EQ (valueOf ("drive"), c.expectedDrive);
    // Only UserYes writes 0.4 into Mine's file. OtherYes writes a new file and leaves
    // u.kstl_preset at 0.2.
    EXPECT_FLOAT_EQ (storedDrive (userFile), c.storedUserDrive);
    // The selector must show whichever preset ended up current, including after a Cancel.
    EXPECT_EQ (combo()->getSelectedId(), idOf (processor.currentPresetUid));
}

// Trace of UserYes: Mine loads, drive becomes 0.4, Fat is picked, and Yes writes 0.4 into
// u.kstl_preset, after which Fat loads with 0.7. Trace of OtherYes: Fat is edited, Yes asks for a
// name, and Ok saves a new file, after which Mine loads with its stored 0.2.
INSTANTIATE_TEST_SUITE_P (Answers, SaveChangesTest, ::testing::Values (
    SaveChangesCase { "UserNo", "{U}", Answer::no, "Do you want to save changes?", "{F}", 0.7f, 0.2f },
    SaveChangesCase { "UserCancel", "{U}", Answer::cancel, "Do you want to save changes?", "{U}", 0.4f, 0.2f },
    SaveChangesCase { "UserYes", "{U}", Answer::yes, "Do you want to save changes?", "{F}", 0.7f, 0.4f },
    SaveChangesCase { "OtherNo", "{F}", Answer::no, "Do you want to save changes as a new preset?", "{U}", 0.2f, 0.2f },
    SaveChangesCase { "OtherCancel", "{F}", Answer::cancel, "Do you want to save changes as a new preset?", "{F}", 0.4f, 0.2f },
    SaveChangesCase { "OtherYes", "{F}", Answer::yes, "Do you want to save changes as a new preset?", "{U}", 0.2f, 0.2f }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

/** "Yes" to the question about the changes to Fat before Mine is selected. */
class SaveAsNewTest : public PresetManagerTest
{
protected:
    // Leaves Fat edited to 0.4 and answers Yes when Mine is picked. It returns the name dialog, or
    // null if none opened, and callers assert on that.
    PresetName* answerYesOnChangedFat()
    {
        load ("{F}");
        modify (0.4f);
        manager().selectPreset (idOf ("{U}"));

        if (auto* question = openDialog<SaveChanges>())
            clickButton (*question, "Yes");

        settle();
        return openDialog<PresetName>();
    }
};

TEST_F (SaveAsNewTest, YesOnAnotherFoldersPresetSavesItAsNewThenSelectsTheTarget)
{
    auto* nameDialog = answerYesOnChangedFat();
    ASSERT_NE (nameDialog, nullptr);
    EXPECT_EQ (nameDialog->getParentComponent()->getName(), "Save Preset As");
    clickButton (*nameDialog, "Ok");
    ASSERT_TRUE (runMessageLoopUntil ([this] { return processor.currentPresetUid == "{U}"; }));

    // The proposed name for a copy of Fat is Fat(1), and the copy is written into the User folder.
    const auto saved = presetFolder.getChildFile ("User/Fat(1).kstl_preset");
    ASSERT_TRUE (saved.existsAsFile());
    EXPECT_FLOAT_EQ (storedDrive (saved), 0.4f);
    // Saving as new never touches the factory file, which keeps 0.7.
    EXPECT_FLOAT_EQ (storedDrive (factoryFile), 0.7f);
    // The new file gets a uid derived from its full path, and its list entry carries the copy's
    // name.
    EXPECT_EQ (entryOf (PresetFolder::createPresetUid (saved.getFullPathName())).presetName, "Fat(1)");
}

// Cancelling the name dialog must drop both the save and the pending switch to Mine.
TEST_F (SaveAsNewTest, ClosingTheNameDialogDropsTheFollowUp)
{
    auto* nameDialog = answerYesOnChangedFat();
    ASSERT_NE (nameDialog, nullptr);
    clickButton (*nameDialog, "Cancel");
    settle();
    // The second settle lets anything posted during the first one run before the state is checked.
    settle();

    EXPECT_EQ (processor.currentPresetUid, "{F}");
    EXPECT_TRUE (manager().isCurrentPresetModified());
    // Only u.kstl_preset is in User, so no Fat(1) file was written.
    EXPECT_EQ (filesIn ("User").size(), 1);
}

// Picking the preset that is already current still asks when it has changes, and answering No
// reloads it from its file.
TEST_F (PresetManagerTest, ChoosingTheCurrentPresetWhileModifiedAsksAndNoReloadsIt)
{
    load ("{U}");
    modify (0.4f);

    manager().selectPreset (idOf ("{U}"));
    auto* question = openDialog<SaveChanges>();
    ASSERT_NE (question, nullptr);
    clickButton (*question, "No");

    // The selector's modified mark clears once the reload has run.
    ASSERT_TRUE (runMessageLoopUntil ([this] { return ! combo()->modified; }));
    // 0.2 is the value stored in Mine's file, so the edit to 0.4 has been discarded.
    EXPECT_FLOAT_EQ (valueOf ("drive"), 0.2f);
    EXPECT_EQ (processor.currentPresetUid, "{U}");
}

TEST_F (PresetManagerTest, APickInThePopupAsksTheManagerNotTheSelector)
{
    load ("{U}");

    // The preset already chosen, unchanged: nothing happens.
    cmn::PluginPresetCombo::popupMenuFinished (idOf ("{U}"), combo());
    // Without a selector the pick is ignored, so Fat is not loaded.
    cmn::PluginPresetCombo::popupMenuFinished (idOf ("{F}"), nullptr);
    // Id 0 is what a dismissed popup reports, and it must not select anything.
    cmn::PluginPresetCombo::popupMenuFinished (0, combo());
    settle();
    EXPECT_EQ (openDialog<SaveChanges>(), nullptr);
    EXPECT_EQ (processor.currentPresetUid, "{U}");

    // With changes, even picking it again asks first.
    modify (0.4f);
    // Asking comes before anything loads, so the edited value 0.4 is still in place while the
    // question is open.
    cmn::PluginPresetCombo::popupMenuFinished (idOf ("{U}"), combo());
    EXPECT_NE (openDialog<SaveChanges>(), nullptr);
    EXPECT_FLOAT_EQ (valueOf ("drive"), 0.4f);
}

// After a pick in the list the selector keeps the keyboard focus; its arrow keys step
// through the list as previous and next do, asking about unsaved changes first.
TEST_F (PresetManagerTest, ArrowKeysInTheSelectorAskAboutChangesFirst)
{
    // This test sends real desktop mouse and key events, which need a display.
    if (! kestrelon::test::hasDisplay())
        GTEST_SKIP() << "needs an X display";

    kestrelon::test::DesktopEvents events (*editor);
    // A real click on the centre of the selector opens its popup. Dismissing it leaves the
    // selector in the same focus state as after a real pick.
    events.click (editor->getLocalPoint (combo(), combo()->getLocalBounds().getCentre()));
    ASSERT_TRUE (runMessageLoopUntil ([] { return kestrelon::test::numModalComponents() > 0; }));
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (runMessageLoopUntil ([this] { return ! combo()->isPopupActive(); }));

    // The callback the popup uses, given the id of Fat.
    cmn::PluginPresetCombo::popupMenuFinished (idOf ("{F}"), combo());    // default 1, Fat 2, Mine 3
    ASSERT_TRUE (runMessageLoopUntil ([this] { return processor.currentPresetUid == "{F}"; }));
    ASSERT_TRUE (combo()->hasKeyboardFocus (false));

    // Nothing changed: Down steps at once.
    events.key (juce::KeyPress (juce::KeyPress::downKey));
    // Down from Fat (id 2) steps to Mine (id 3) without a question, because nothing was modified.
    ASSERT_TRUE (runMessageLoopUntil ([this] { return processor.currentPresetUid == "{U}"; }));

    modify (0.4f);
    // Up from Mine while it is edited must only open the question. The uid and drive stay as they
    // were until it is answered.
    events.key (juce::KeyPress (juce::KeyPress::upKey));
    settle();
    auto* question = openDialog<SaveChanges>();
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (processor.currentPresetUid, "{U}");
    EXPECT_FLOAT_EQ (valueOf ("drive"), 0.4f);

    clickButton (*question, "No");
    // Answering No carries out the pending step up to Fat.
    ASSERT_TRUE (runMessageLoopUntil ([this] { return processor.currentPresetUid == "{F}"; }));
}

TEST_F (PresetManagerTest, ResetToDefaultsAsksFirstAndLoadsTheProcessorsDefaults)
{
    // The expected value comes from the processor's own defaults, not from the default preset's
    // list node.
    const auto defaultDrive = processor.defaultParameterValues.getDoubleAttribute ("drive");

    // Re-selecting the default preset stores the current values into its list node.
    setParameter ("drive", 0.9f);
    // Making the default preset current while drive is 0.9 stores 0.9 into its list node. Loading
    // that node would therefore give 0.9 rather than the processor's default.
    manager().setCurrentPreset (cmn::PluginProcessor::defaultPresetUid);
    setParameter ("drive", 0.3f);
    // The later change to 0.3 marks the default preset as modified, so the reset has to ask first.
    ASSERT_TRUE (runMessageLoopUntil ([this] { return combo()->modified; }));

    manager().resetToDefaultPreset();
    auto* question = openDialog<SaveChanges>();
    ASSERT_NE (question, nullptr);
    // The default preset is not a user preset, so the question offers to save the changes as a new
    // preset.
    EXPECT_EQ (question->getQuestion(), "Do you want to save changes as a new preset?");
    clickButton (*question, "No");

    // Compared with a tolerance, because the stored default is a double and valueOf returns a
    // float.
    ASSERT_TRUE (runMessageLoopUntil ([this, defaultDrive] { return std::abs (valueOf ("drive") - defaultDrive) < 1e-6; }));
}

TEST_F (PresetManagerTest, PreviousAndNextStopAtTheEndsAndNeedACurrentPresetInTheList)
{
    // default 1, Fat 2, Mine 3
    EXPECT_FALSE (manager().canSelectPreviousPreset());
    EXPECT_TRUE (manager().canSelectNextPreset());

    manager().selectNextPreset();
    ASSERT_TRUE (runMessageLoopUntil ([this] { return processor.currentPresetUid == "{F}"; }));
    manager().selectNextPreset();
    ASSERT_TRUE (runMessageLoopUntil ([this] { return processor.currentPresetUid == "{U}"; }));
    EXPECT_FALSE (manager().canSelectNextPreset());
    // Stepping past the last entry (Mine, id 3) is a no-op, and the uid stays {U}.
    manager().selectNextPreset();
    settle();
    EXPECT_EQ (processor.currentPresetUid, "{U}");

    manager().selectPreviousPreset();
    ASSERT_TRUE (runMessageLoopUntil ([this] { return processor.currentPresetUid == "{F}"; }));
    EXPECT_TRUE (manager().canSelectPreviousPreset());

    // A current uid that is not in the list: nothing to step from, nothing asked.
    processor.currentPresetUid = "{GONE}";
    // The parameter change would normally mark the preset modified, but the current uid is not in
    // the list.
    setParameter ("drive", 0.95f);
    settle();
    // With no list entry for the current uid, there is no position to step from and no user preset
    // to save over.
    EXPECT_FALSE (manager().canSelectPreviousPreset());
    EXPECT_FALSE (manager().canSelectNextPreset());
    EXPECT_FALSE (manager().isCurrentPresetUser());
    manager().selectPreset (idOf ("{U}"));
    ASSERT_TRUE (runMessageLoopUntil ([this] { return processor.currentPresetUid == "{U}"; }));
    // The selection goes ahead without asking, even though a parameter changed.
    EXPECT_EQ (openDialog<SaveChanges>(), nullptr);
}

//==============================================================================
TEST_F (PresetManagerTest, SaveWritesOverTheUserPresetAndEmptiesTheHistory)
{
    load ("{U}");
    modify (0.4f);

    // Save is synchronous and returns true when Mine's file has been written over.
    ASSERT_TRUE (manager().saveCurrentPreset());
    settle();

    const auto xml = cmn::SafeXmlReader::parseFile (userFile);
    ASSERT_NE (xml, nullptr);
    // The file keeps its uid and name, so it is written over in place rather than added as another
    // preset.
    EXPECT_EQ (xml->getStringAttribute ("uid"), "{U}");
    EXPECT_EQ (xml->getStringAttribute ("preset_name"), "Mine");
    EXPECT_FLOAT_EQ ((float) xml->getDoubleAttribute ("drive"), 0.4f);
    // This counts files and folders, so any temporary or backup entry left in User would show up
    // here.
    EXPECT_EQ (presetFolder.getChildFile ("User").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_FALSE (combo()->modified);
    // A successful save also clears both the undo and the redo history.
    EXPECT_FALSE (processor.undoManager.canUndo());
    EXPECT_FALSE (processor.undoManager.canRedo());

    // Presets outside a "User" folder are never written over.
    load ("{F}");
    modify (0.5f);
    // Fat lies outside User, so Save refuses it and the factory file keeps 0.7.
    EXPECT_FALSE (manager().saveCurrentPreset());
    EXPECT_FLOAT_EQ (storedDrive (factoryFile), 0.7f);
}

TEST_F (PresetManagerTest, SaveAfterTheFolderMovedAsksAndKeepsTheFileAndTheMark)
{
    load ("{U}");
    modify (0.4f);

    // The folder the preset lay in has gone: the file is not made again in its place.
    const auto moved = presetFolder.getChildFile ("Elsewhere");
    // Renaming User to Elsewhere takes away the folder that held u.kstl_preset.
    ASSERT_TRUE (presetFolder.getChildFile ("User").moveFileTo (moved));

    // Save fails and asks about the changed file instead of recreating the folder and the file.
    EXPECT_FALSE (manager().saveCurrentPreset());
    auto* question = openDialog<PluginPresetManager::AskUserAboutChangedFile>();
    ASSERT_NE (question, nullptr);
    clickButton (*question, "Cancel");
    // Waits until no modal component is left, so the effects of Cancel have run.
    kestrelon::test::runMessageLoopUntilNoneIsModal();

    EXPECT_TRUE (combo()->modified);
    EXPECT_FALSE (userFile.exists());
    // The moved copy still holds 0.2, because nothing was written into it either.
    EXPECT_FLOAT_EQ (storedDrive (moved.getChildFile ("u.kstl_preset")), 0.2f);
}

TEST_F (PresetManagerTest, SaveAsWritesANewUserPresetThatBecomesCurrent)
{
    load ("{F}");
    modify (0.4f);
    // A second edited parameter, so that more than one value is dirty.
    setParameter ("bass", 0.1f);

    manager().askUserToSavePresetAs (nullptr);
    auto* nameDialog = openDialog<PresetName>();
    ASSERT_NE (nameDialog, nullptr);

    // Finds the name field among the dialog's direct children. The lambda is called at once.
    auto* nameEditor = [nameDialog]() -> juce::TextEditor*
    {
        for (auto* child : nameDialog->getChildren())
            if (auto* e = dynamic_cast<juce::TextEditor*> (child))
                return e;
        return nullptr;
    }();

    ASSERT_NE (nameEditor, nullptr);
    // The proposal is the current preset's name with the first free suffix: Fat becomes Fat(1).
    EXPECT_EQ (nameEditor->getText(), "Fat(1)");
    nameEditor->setText ("", false);     // cleared: saved as "My Preset"
    clickButton (*nameDialog, "Ok");
    // Waits for the new preset to become current, since its uid is not known in advance.
    ASSERT_TRUE (runMessageLoopUntil ([this] { return processor.currentPresetUid != "{F}"; }));

    const auto file = presetFolder.getChildFile ("User/My Preset.kstl_preset");
    ASSERT_TRUE (file.existsAsFile());

    const auto entry = entryOf (processor.currentPresetUid);
    // The current uid is the one derived from the new file's full path.
    EXPECT_EQ (processor.currentPresetUid, PresetFolder::createPresetUid (file.getFullPathName()));
    EXPECT_EQ (entry.presetName, "My Preset");
    EXPECT_TRUE (entry.isUser);
    EXPECT_FALSE (entry.modified);
    EXPECT_EQ (combo()->getSelectedId(), entry.itemId);
    EXPECT_EQ (combo()->getText(), "My Preset");
    // The new current preset starts with empty undo and redo histories.
    EXPECT_FALSE (processor.undoManager.canUndo());
    EXPECT_FALSE (processor.undoManager.canRedo());
    EXPECT_FLOAT_EQ (storedDrive (factoryFile), 0.7f);
}

TEST_F (PresetManagerTest, AFailedSaveAsSaysWriteErrorAndChangesNothing)
{
    load ("{U}");
    modify (0.4f);

    // "User" becomes a file: the new preset cannot be written.
    ASSERT_TRUE (presetFolder.getChildFile ("User").deleteRecursively());
    // A plain file named User stands where the folder must be, so the folder cannot be created.
    ASSERT_TRUE (presetFolder.getChildFile ("User").replaceWithText ("x"));

    // The save fails synchronously, and Mine stays current.
    EXPECT_FALSE (manager().saveAsNewPreset ("New"));
    EXPECT_EQ (processor.currentPresetUid, "{U}");

    // Waits for the message box and returns its title and text.
    const auto [title, text] = waitForMessage();
    EXPECT_EQ (title, "Write error!");
    // The folder's own failure, not the file's that follows from it.
    EXPECT_TRUE (text.contains ("create folder '" + presetFolder.getChildFile ("User").getFullPathName() + "'")) << text;
    // The system's reason for the failed folder creation is part of the message.
    EXPECT_TRUE (text.contains ("File exists")) << text;
}

enum class SaveFlow { toolbarSave, yesToTheQuestion, saveAs };

// One way of saving. fileWritten is the path, relative to the preset folder, that the error
// message must name.
struct FailedSaveCase
{
    const char* name;
    const char* current;
    SaveFlow flow;
    const char* fileWritten;
};

class FailedSaveTest : public PresetManagerTest,
                       public ::testing::WithParamInterface<FailedSaveCase>
{
};

// User cannot be written: every way of saving tells the player which file failed and
// why, and leaves the edited preset current with its edits and its undo history.
TEST_P (FailedSaveTest, SaysWriteErrorAndKeepsThePlayerWhereTheyWere)
{
    const auto& c = GetParam();
    load (c.current);
    modify (0.4f);
    // Waits until the edit has reached the undo history, so the later canUndo check proves the
    // history was kept.
    ASSERT_TRUE (runMessageLoopUntil ([this] { return processor.undoManager.canUndo(); }));
    // The exact bytes, so that a partial write to Mine's file would be noticed.
    const auto userBytes = userFile.loadFileAsString();

    // User is made read-only for the rest of the test body.
    const kestrelon::test::ReadOnlyFolder readOnly (presetFolder.getChildFile ("User"));

    // On platforms where a folder cannot be made read-only, the failure cannot be produced.
    if (! readOnly.isReadOnly())
        GTEST_SKIP() << "no way to make a folder read-only here";

    if (c.flow == SaveFlow::toolbarSave)
    {
        // Calls the toolbar's save handler directly, as a click on the button does.
        editor->getToolbar()->getSavePresetButton().onClick();
    }
    else if (c.flow == SaveFlow::yesToTheQuestion)
    {
        // Id 1 is the default preset. Picking it while the preset is edited brings up the
        // save-changes question.
        manager().selectPreset (1);
        auto* question = openDialog<SaveChanges>();
        ASSERT_NE (question, nullptr);
        clickButton (*question, "Yes");
        settle();
    }
    else
    {
        manager().askUserToSavePresetAs (nullptr);
    }

    // Only the flows that write a new preset ask for a name, and that name is accepted with Ok.
    if (auto* nameDialog = openDialog<PresetName>())
        clickButton (*nameDialog, "Ok");

    const auto [title, text] = waitForMessage();
    EXPECT_EQ (title, "Write error!");
    // The message names the file that could not be written, which differs by flow.
    EXPECT_TRUE (text.contains (presetFolder.getChildFile (c.fileWritten).getFullPathName())) << text;
    EXPECT_TRUE (text.contains ("Permission denied")) << text;

    settle();
    EXPECT_EQ (processor.currentPresetUid, c.current);
    EXPECT_FLOAT_EQ (valueOf ("drive"), 0.4f);
    EXPECT_TRUE (processor.undoManager.canUndo());
    EXPECT_TRUE (combo()->modified);
    EXPECT_EQ (combo()->getSelectedId(), idOf (c.current));
    // Mine's file is unchanged byte for byte.
    EXPECT_EQ (userFile.loadFileAsString(), userBytes);
    EXPECT_FLOAT_EQ (storedDrive (factoryFile), 0.7f);
    // No new preset file was left behind in User.
    EXPECT_EQ (filesIn ("User").size(), 1);
}

// Saving over Mine names u.kstl_preset. Saving Fat as new names Fat(1). Save As from Mine proposes
// Mine(1).
INSTANTIATE_TEST_SUITE_P (Flows, FailedSaveTest, ::testing::Values (
    FailedSaveCase { "ToolbarSave", "{U}", SaveFlow::toolbarSave, "User/u.kstl_preset" },
    FailedSaveCase { "YesOnAUserPreset", "{U}", SaveFlow::yesToTheQuestion, "User/u.kstl_preset" },
    FailedSaveCase { "YesOnAnotherFoldersPreset", "{F}", SaveFlow::yesToTheQuestion, "User/Fat(1).kstl_preset" },
    FailedSaveCase { "SaveAs", "{U}", SaveFlow::saveAs, "User/Mine(1).kstl_preset" }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST_F (PresetManagerTest, DeleteAsksThenLoadsTheNeighbourAcrossFolders)
{
    writePreset ("User/v.kstl_preset", "Vee", "{V}", { { "drive", "0.9" } });
    writePreset ("Zed/z.kstl_preset", "Zed", "{Z}", { { "drive", "0.1" } });
    // Rebuilding assigns ids to the new files: Vee 4 and Zed 5.
    manager().rebuildPresetList();    // default 1, Fat 2, Mine 3, Vee 4, Zed 5

    load ("{V}");
    manager().askUserToDeletePreset();
    auto* question = openDialog<DeleteQuestion>();
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (question->getParentComponent()->getName(), "Delete Preset");
    EXPECT_EQ (question->getQuestion(), "Do you want to delete preset 'Vee'?");
    clickButton (*question, "Ok");

    // The one after it, in another folder and not a user preset.
    ASSERT_TRUE (runMessageLoopUntil ([this] { return processor.currentPresetUid == "{Z}"; }));
    EXPECT_FALSE (presetFolder.getChildFile ("User/v.kstl_preset").exists());
    EXPECT_FLOAT_EQ (valueOf ("drive"), 0.1f);
    EXPECT_EQ (combo()->getText(), "Zed");

    // The last user preset in the list is the highest id after moving Zed away: its neighbour before.
    ASSERT_TRUE (presetFolder.getChildFile ("Zed").deleteRecursively());
    manager().rebuildPresetList();
    load ("{U}");
    // Called directly, deletePreset deletes synchronously and returns true.
    EXPECT_TRUE (manager().deletePreset (userFile));
    EXPECT_EQ (processor.currentPresetUid, "{F}");

    // Presets that are not user presets are never deleted.
    EXPECT_FALSE (manager().deletePreset (factoryFile));
    // An empty file reference is refused as well.
    EXPECT_FALSE (manager().deletePreset (juce::File()));
    EXPECT_TRUE (factoryFile.existsAsFile());
}

TEST_F (PresetManagerTest, AFailedDeleteSaysSoAndKeepsThePresetCurrentWithItsEdits)
{
    writePreset ("User/v.kstl_preset", "Vee", "{V}", { { "drive", "0.9" } });
    manager().rebuildPresetList();    // default 1, Fat 2, Mine 3, Vee 4
    // Mine is edited, so the failed delete must keep those edits.
    load ("{U}");
    modify (0.4f);
    ASSERT_TRUE (runMessageLoopUntil ([this] { return processor.undoManager.canUndo(); }));
    // The selector's id before the delete, to compare against after the failure.
    const auto selected = combo()->getSelectedId();

    const kestrelon::test::ReadOnlyFolder readOnly (presetFolder.getChildFile ("User"));

    if (! readOnly.isReadOnly())
        GTEST_SKIP() << "no way to make a folder read-only here";

    manager().askUserToDeletePreset();
    auto* question = openDialog<DeleteQuestion>();
    ASSERT_NE (question, nullptr);
    clickButton (*question, "Ok");

    // A failed delete gets its own title and names the file and the system's reason.
    const auto [title, text] = waitForMessage();
    EXPECT_EQ (title, "Delete error!");
    EXPECT_TRUE (text.contains (userFile.getFullPathName())) << text;
    EXPECT_TRUE (text.contains ("Permission denied")) << text;

    EXPECT_TRUE (userFile.existsAsFile());
    EXPECT_EQ (processor.currentPresetUid, "{U}");
    EXPECT_FLOAT_EQ (valueOf ("drive"), 0.4f);
    EXPECT_TRUE (processor.undoManager.canUndo());
    // Mine stays selected and marked modified, with the edited value and the undo history intact.
    EXPECT_EQ (combo()->getSelectedId(), selected);
    EXPECT_EQ (combo()->getText(), "Mine");
    EXPECT_TRUE (combo()->modified);
}

TEST_F (PresetManagerTest, DeleteRefusesAUserFlagOutsideAUserFolder)
{
    // A list node that claims to be a user preset elsewhere is not deleted.
    cmn::PresetListEntry entry;
    entry.uid = "{F}";
    entry.isUser = true;
    entry.presetFile = factoryFile;
    // The isUser flag is not enough: Fat's file lies outside User.
    EXPECT_FALSE (manager().isWritableUserPreset (entry));

    entry.presetFile = juce::File ("/tmp/User/x.kstl_preset");
    // A folder named User outside the preset folder does not count.
    EXPECT_FALSE (manager().isWritableUserPreset (entry));

    entry.presetFile = userFile;
    // Only a file in the preset folder's own User folder is accepted.
    EXPECT_TRUE (manager().isWritableUserPreset (entry));
}

//==============================================================================
// A shared preset file holds, inside its root, an element dressed as the user preset
// Mine at the file of another user preset. What a file holds never speaks for the
// list: the list, the mark, Save, Delete and the drop import act only on what they name.
TEST_F (PresetManagerTest, WhatAPresetFileHoldsInsideNeverPosesAsAnotherPreset)
{
    // A second user preset, whose bytes must survive every later step unchanged.
    const auto other = writePreset ("User/ab.kstl_preset", "Other", "{AB}", { { "drive", "0.5" } });
    const auto otherBytes = other.loadFileAsString();
    // The root of AAA carries a name but no uid. Its child element carries Mine's uid and name,
    // plus attributes that look like list fields, pointing at Other's file.
    const auto shared = writeText ("Factory/AAA.kstl_preset",
                                   "<Vexmora-Kestrelon preset_name=\"AAA\"><x uid=\"{U}\" preset_name=\"Mine\" "
                                   "is_user=\"1\" preset_file=\"" + other.getFullPathName() + "\" itemId=\"99\"/>"
                                   "</Vexmora-Kestrelon>");
    manager().rebuildPresetList();    // default 1, AAA 2 (no uid: not listed), Fat 3, Other 4, Mine 5

    juce::StringArray items;

    // Collects each item as text#id, so that both names and ids are checked.
    for (int i = 0; i < combo()->getNumItems(); ++i)
        items.add (combo()->getItemText (i) + "#" + juce::String (combo()->getItemId (i)));

    // AAA is left out, and Mine keeps id 5 from its own file. Id 2 is taken but not shown.
    EXPECT_EQ (items, juce::StringArray ({ "default#1", "Fat#3", "Other#4", "Mine#5" }));
    EXPECT_EQ (entryOf ("{U}").presetFile, userFile);

    // The real Mine, picked by its file.
    cmn::PresetListEntry mine;
    // Mine is looked up by its real file rather than by uid.
    ASSERT_TRUE (presetList().findPresetByFile (userFile.getFullPathName(), mine));
    manager().selectPreset (mine.itemId);
    ASSERT_TRUE (runMessageLoopUntil ([this] { return processor.currentPresetUid == "{U}"; }));
    settle();
    EXPECT_FLOAT_EQ (valueOf ("drive"), 0.2f);
    EXPECT_FALSE (combo()->modified);
    // Loading the real Mine leaves neither the selector nor the manager marked as modified.
    EXPECT_FALSE (manager().isCurrentPresetModified());

    modify (0.4f);
    EXPECT_TRUE (manager().saveCurrentPreset());
    // Save writes into Mine's own file and leaves Other's bytes untouched.
    EXPECT_FLOAT_EQ (storedDrive (userFile), 0.4f);
    EXPECT_EQ (other.loadFileAsString(), otherBytes);

    manager().askUserToDeletePreset();
    auto* question = openDialog<DeleteQuestion>();
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (question->getQuestion(), "Do you want to delete preset 'Mine'?");
    clickButton (*question, "Ok");
    // Delete removes only Mine's file.
    EXPECT_TRUE (runMessageLoopUntil ([this] { return ! userFile.exists(); }));
    EXPECT_EQ (other.loadFileAsString(), otherBytes);

    // Dropped, the file is copied with its inside, which carries none of the list's attributes.
    manager().importPresetFiles ({ shared.getFullPathName() });
    const auto copy = cmn::SafeXmlReader::parseFile (presetFolder.getChildFile ("User/AAA(1).kstl_preset"));
    ASSERT_NE (copy, nullptr);
    ASSERT_NE (copy->getChildByName ("x"), nullptr);
    // The child keeps its preset_name.
    EXPECT_EQ (copy->getChildByName ("x")->getStringAttribute ("preset_name"), "Mine");

    // The child no longer holds any of the three attributes that look like list fields.
    for (const auto* attribute : { "itemId", "preset_file", "is_user" })
        EXPECT_FALSE (copy->getChildByName ("x")->hasAttribute (attribute)) << attribute;
}

//==============================================================================
/** Hears what the processor tells its host beside parameter changes. */
struct HostListener  : public juce::AudioProcessorListener
{
    // Parameter changes are ignored, since only program changes are counted.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        // Counts only notifications that flag a program change.
        programChanges += details.programChanged ? 1 : 0;
    }

    int programChanges = 0;
};

// Whatever makes another preset current tells the host as a knob change does, so the
// stand-alone window stores it in its settings file as soon.
TEST_F (PresetManagerTest, EveryChangeOfTheCurrentPresetTellsTheHost)
{
    HostListener host;
    // The listener is a local, so it must be removed before the test returns.
    processor.addListener (&host);

    // The steps run in order, and each starts from the preset the previous one left current. Mine
    // is picked, Fat is reached by stepping back, New is saved and becomes current, and deleting
    // New moves to its neighbour. The dropped factory file's copy is then selected, and the reset
    // loads the defaults.
    const std::pair<const char*, std::function<void()>> steps[] = {
        { "pick", [this] { load ("{U}"); } },
        { "previous", [this] { manager().selectPreviousPreset(); } },
        { "save as", [this] { manager().saveAsNewPreset ("New"); } },
        { "delete", [this] { manager().deletePreset (entryOf (processor.currentPresetUid).presetFile); } },
        { "drop", [this] { editor->filesDropped ({ factoryFile.getFullPathName() }, 0, 0); } },
        { "reset to defaults", [this] { manager().resetToDefaultPreset(); } },
    };

    for (const auto& [name, step] : steps)
    {
        const auto before = processor.currentPresetUid;
        // Reset before each step, so each step must report at least one program change of its own.
        host.programChanges = 0;
        step();
        // Each step must make another preset current.
        EXPECT_TRUE (runMessageLoopUntil ([&] { return processor.currentPresetUid != before; })) << name;
        EXPECT_GT (host.programChanges, 0) << name;
    }

    processor.removeListener (&host);
}

//==============================================================================
TEST_F (PresetManagerTest, DropImportCopiesIntoUserWithAFreeUidAndSelectsTheLast)
{
    const TemporaryFolder dropFolder;
    ASSERT_TRUE (dropFolder.getFile().isDirectory());
    // Writes a file into the drop folder and returns its full path.
    const auto drop = [&] (const juce::String& name, const juce::String& text)
    {
        auto file = dropFolder.getFile().getChildFile (name);
        EXPECT_TRUE (file.replaceWithText (text));
        return file.getFullPathName();
    };

    // This file's uid {U} collides with Mine's. It also has an unusual root tag and an attribute
    // the program does not use.
    const auto colliding = drop ("c.kstl_preset", "<Any uid=\"{U}\" preset_name=\"Mine\" extra=\"e\" drive=\"0.6\"/>");
    // The extension is in capitals, so matching it does not depend on case.
    const auto unique = drop ("u.KSTL_PRESET", "<Vexmora-Kestrelon uid=\"{NEW}\" preset_name=\"Fresh\" drive=\"0.3\"/>");
    // Not XML: it must still yield a preset file.
    const auto notXml = drop ("n.kstl_preset", "\x01\x02 binary");
    // Has another extension, so the drop skips it.
    const auto other = drop ("o.txt", "<x/>");

    // One preset file among others is enough to accept the drag.
    EXPECT_TRUE (editor->isInterestedInFileDrag ({ other, colliding }));
    // The extension must belong to the file name; a folder name that ends with it does not count.
    EXPECT_FALSE (editor->isInterestedInFileDrag ({ other, "/a.kstl_preset/b" }));

    editor->filesDropped ({ colliding, other, unique, notXml }, 0, 0);

    // The colliding uid is replaced by one from the new path; the rest stays as it was.
    const auto copy = presetFolder.getChildFile ("User/Mine(1).kstl_preset");
    const auto copyXml = cmn::SafeXmlReader::parseFile (copy);
    ASSERT_NE (copyXml, nullptr);
    EXPECT_EQ (copyXml->getTagName(), "Any");
    EXPECT_EQ (copyXml->getStringAttribute ("uid"), PresetFolder::createPresetUid (copy.getFullPathName()));
    EXPECT_EQ (copyXml->getStringAttribute ("extra"), "e");
    // The attributes keep their order: preset_name is still the second one.
    EXPECT_EQ (copyXml->getAttributeName (1), "preset_name");

    // A uid that is free is kept as it is.
    const auto freshXml = cmn::SafeXmlReader::parseFile (presetFolder.getChildFile ("User/Fresh.kstl_preset"));
    ASSERT_NE (freshXml, nullptr);
    EXPECT_EQ (freshXml->getStringAttribute ("uid"), "{NEW}");

    // Not XML: an element with only the name, under the tag of the item count then.
    const auto droppedXml = cmn::SafeXmlReader::parseFile (presetFolder.getChildFile ("User/dropped_preset.kstl_preset"));
    ASSERT_NE (droppedXml, nullptr);
    // The tag comes from the item count at import time.
    EXPECT_EQ (droppedXml->getTagName(), "preset3");
    EXPECT_EQ (droppedXml->getNumAttributes(), 1);
    EXPECT_EQ (droppedXml->getStringAttribute ("preset_name"), "dropped_preset");

    // The last one written is selected; having no uid it cannot be shown.
    cmn::PresetListEntry dropped;
    // The last copy written is in the list, found by its file.
    ASSERT_TRUE (presetList().findPresetByFile (presetFolder.getChildFile ("User/dropped_preset.kstl_preset").getFullPathName(), dropped));
    settle();
    // Having no uid, it cannot be shown, so the selector shows no text.
    EXPECT_EQ (combo()->getText(), "");
    // u.kstl_preset plus the three copies written.
    EXPECT_EQ (filesIn ("User").size(), 4);
}

TEST_F (PresetManagerTest, ADroppedFileBesideOneThatDiffersOnlyInCaseIsTheOneSelected)
{
    // A user file whose name differs from the dropped one only in case.
    writePreset ("User/BASS.kstl_preset", "Other", "{OTHER}", { { "drive", "0.9" } });
    manager().rebuildPresetList();

    const TemporaryFolder dropFolder;
    const auto dropped = dropFolder.getFile().getChildFile ("Bass.kstl_preset");
    ASSERT_TRUE (dropped.replaceWithText ("<p uid=\"{BASS}\" preset_name=\"Bass\" drive=\"0.1\"/>"));
    editor->filesDropped ({ dropped.getFullPathName() }, 0, 0);

    // The preset that becomes current is the dropped Bass, not the existing BASS file.
    ASSERT_TRUE (runMessageLoopUntil ([this] { return processor.currentPresetUid == "{BASS}"; }));
    settle();
    EXPECT_EQ (combo()->getText(), "Bass");
    EXPECT_FLOAT_EQ (valueOf ("drive"), 0.1f);
    EXPECT_TRUE (presetFolder.getChildFile ("User/Bass.kstl_preset").existsAsFile());
}

TEST_F (PresetManagerTest, ADropThatCannotBeWrittenSaysSoOnce)
{
    const TemporaryFolder dropFolder;
    juce::StringArray dropped;

    for (const auto* name : { "One", "Two", "Three" })
    {
        const auto file = dropFolder.getFile().getChildFile (juce::String (name) + ".kstl_preset");
        // Each file carries only a name, and no uid.
        ASSERT_TRUE (file.replaceWithText ("<p preset_name=\"" + juce::String (name) + "\"/>"));
        dropped.add (file.getFullPathName());
    }

    const kestrelon::test::ReadOnlyFolder readOnly (presetFolder.getChildFile ("User"));

    if (! readOnly.isReadOnly())
        GTEST_SKIP() << "no way to make a folder read-only here";

    editor->filesDropped (dropped, 0, 0);

    const auto [title, text] = waitForMessage();
    EXPECT_EQ (title, "Write error!");
    EXPECT_TRUE (text.contains (presetFolder.getChildFile ("User/One.kstl_preset").getFullPathName())) << text;
    EXPECT_TRUE (text.contains ("Permission denied")) << text;
    // The first failure is named, and the other two are summed up as 2 more.
    EXPECT_TRUE (text.contains ("2 more")) << text;
    settle();
    // A single drop gives a single message, not one per file.
    EXPECT_EQ (openDialog<cmn::MessageDialog>(), nullptr) << "one message for the whole drop";
    // Nothing was written, so User holds only u.kstl_preset.
    EXPECT_EQ (filesIn ("User").size(), 1);
}

// A file dropped while a question is open is imported once the question has been
// answered, so the answer acts on the presets it was asked about.
TEST_F (PresetManagerTest, ADropWhileAQuestionIsOpenWaitsForTheAnswer)
{
    writePreset ("User/v.kstl_preset", "Vee", "{V}", { { "drive", "0.9" } });
    manager().rebuildPresetList();    // default 1, Fat 2, Mine 3, Vee 4

    const TemporaryFolder dropFolder;
    const auto dropped = dropFolder.getFile().getChildFile ("A.kstl_preset");
    ASSERT_TRUE (dropped.replaceWithText ("<p uid=\"{DROP}\" preset_name=\"Aaa\" drive=\"0.6\"/>"));

    load ("{U}");
    modify (0.4f);
    // Picking Vee while Mine is edited opens the question, which is left open.
    manager().selectPreset (idOf ("{V}"));
    auto* question = openDialog<SaveChanges>();
    ASSERT_NE (question, nullptr);

    editor->filesDropped ({ dropped.getFullPathName() }, 0, 0);
    settle();
    // Only u and v are in User: nothing was imported while the question was open.
    EXPECT_EQ (filesIn ("User").size(), 2) << "imported behind the question";
    // The drop must not replace or close the open question.
    EXPECT_EQ (openDialog<SaveChanges>(), question);

    // "No" goes to Vee, whatever the drop does to the list afterwards.
    clickButton (*question, "No");
    // After No, the import runs and adds a third file.
    ASSERT_TRUE (runMessageLoopUntil ([this] { return filesIn ("User").size() == 3; }));
    // The drop then makes its preset current, after the switch to Vee.
    ASSERT_TRUE (runMessageLoopUntil ([this] { return processor.currentPresetUid == "{DROP}"; }));
    // No means Mine's file keeps 0.2.
    EXPECT_FLOAT_EQ (storedDrive (userFile), 0.2f);

    // With the delete question open, the dropped preset waits too.
    manager().askUserToDeletePreset();
    auto* deleteQuestion = openDialog<DeleteQuestion>();
    ASSERT_NE (deleteQuestion, nullptr);
    editor->filesDropped ({ dropped.getFullPathName() }, 0, 0);
    settle();
    // Nothing is imported, and nothing is selected, while the delete question is open.
    EXPECT_EQ (filesIn ("User").size(), 3);
    EXPECT_EQ (processor.currentPresetUid, "{DROP}");

    clickButton (*deleteQuestion, "Cancel");
    // Cancelling the delete lets the queued import run, which adds a second copy of the same
    // dropped file.
    ASSERT_TRUE (runMessageLoopUntil ([this] { return filesIn ("User").size() == 4; }));
}

// Save writes the current values over what the file holds: attributes and elements
// that are not the program's stay, as the drop import keeps them.
TEST_F (PresetManagerTest, SaveKeepsWhatThePresetFileHoldsBesideTheValues)
{
    // The file has a foreign root tag, an author attribute and a child element.
    writeText ("User/x.kstl_preset", "<Shared uid=\"{X}\" author=\"Ann\" preset_name=\"Ex\" drive=\"0.2\">"
                                     "<notes text=\"round\"/></Shared>");
    manager().rebuildPresetList();
    load ("{X}");
    modify (0.8f);

    ASSERT_TRUE (manager().saveCurrentPreset());

    const auto xml = cmn::SafeXmlReader::parseFile (presetFolder.getChildFile ("User/x.kstl_preset"));
    ASSERT_NE (xml, nullptr);
    // The root tag, the author attribute and the notes child all survive the save.
    EXPECT_EQ (xml->getTagName(), "Shared");
    EXPECT_EQ (xml->getStringAttribute ("author"), "Ann");
    EXPECT_EQ (xml->getStringAttribute ("uid"), "{X}");
    EXPECT_EQ (xml->getStringAttribute ("preset_name"), "Ex");
    EXPECT_FLOAT_EQ ((float) xml->getDoubleAttribute ("drive"), 0.8f);
    // A parameter the file did not hold is written too.
    EXPECT_TRUE (xml->hasAttribute ("level"));
    ASSERT_NE (xml->getChildByName ("notes"), nullptr);
    EXPECT_EQ (xml->getChildByName ("notes")->getStringAttribute ("text"), "round");
}

TEST_F (PresetManagerTest, ImportFindsAFreeUidWhenThePathDerivedOneIsTakenToo)
{
    // A preset already holds the uid that the copy's path would give.
    const auto target = presetFolder.getChildFile ("User/Mine(1).kstl_preset");
    // A factory preset already owns the uid that the copy's path would give.
    writePreset ("Factory/g.kstl_preset", "Other", PresetFolder::createPresetUid (target.getFullPathName()));
    manager().rebuildPresetList();

    // A temporary file with the preset extension, so that the drop accepts it.
    const juce::TemporaryFile dropped (".kstl_preset");
    ASSERT_TRUE (dropped.getFile().replaceWithText ("<p uid=\"{U}\" preset_name=\"Mine\"/>"));
    manager().importPresetFiles ({ dropped.getFile().getFullPathName() });

    const auto xml = cmn::SafeXmlReader::parseFile (target);
    ASSERT_NE (xml, nullptr);
    const auto uid = xml->getStringAttribute ("uid");
    EXPECT_NE (uid, "{U}");
    // The copy gets neither the dropped uid nor the uid derived from its path.
    EXPECT_NE (uid, PresetFolder::createPresetUid (target.getFullPathName()));
    // Its list entry is found under the new uid and carries the copy's name, Mine(1).
    EXPECT_EQ (entryOf (uid).presetName, "Mine(1)");
}

// When every identity an import tries is taken, the drop says so with its other
// failures instead of skipping the file without a word.
TEST_F (PresetManagerTest, ADroppedFileThatGetsNoFreeIdentityIsTold)
{
    const auto path = presetFolder.getChildFile ("User/Mine(1).kstl_preset").getFullPathName();
    // This takes the uid derived from the target path.
    writePreset ("Factory/t.kstl_preset", "T", PresetFolder::createPresetUid (path));

    // This also takes the uids derived from path#1 to path#1000.
    for (int i = 1; i <= 1000; ++i)
        writePreset ("Factory/t" + juce::String (i) + ".kstl_preset", "T", PresetFolder::createPresetUid (path + "#" + juce::String (i)));

    manager().rebuildPresetList();

    const juce::TemporaryFile dropped (".kstl_preset");
    ASSERT_TRUE (dropped.getFile().replaceWithText ("<p uid=\"{U}\" preset_name=\"Mine\"/>"));
    manager().importPresetFiles ({ dropped.getFile().getFullPathName() });

    // The failure is reported as a write error naming the dropped file.
    const auto [title, text] = waitForMessage();
    EXPECT_EQ (title, "Write error!");
    EXPECT_TRUE (text.contains (dropped.getFile().getFullPathName())) << text;
    // No file was written to the target path.
    EXPECT_FALSE (juce::File (path).exists());
}

//==============================================================================
TEST_F (PresetManagerTest, ClosingTheEditorWithADialogOpenIsSafe)
{
    load ("{U}");
    manager().askUserToDeletePreset();
    auto* question = openDialog<DeleteQuestion>();
    ASSERT_NE (question, nullptr);

    // "Ok" posts the deletion; the editor goes before it runs.
    clickButton (*question, "Ok");
    // Destroying the editor before the message loop runs drops the pending deletion.
    editor.reset();
    settle();
    // Mine's file still exists.
    EXPECT_TRUE (userFile.existsAsFile());

    openEditor();
    manager().askUserToSavePresetAs (nullptr);
    // A name dialog is left open while the editor is destroyed.
    ASSERT_NE (openDialog<PresetName>(), nullptr);
    editor.reset();
    settle();
    // No modal component outlives the editor.
    EXPECT_EQ (kestrelon::test::numModalComponents(), 0);
}

TEST_F (PresetManagerTest, AnOpenDialogGoesBeforeTheEditorsMembers)
{
    /** A dialog content that still looks at the editor's preset manager as it goes. */
    struct ContentUsingTheEditor : juce::Component
    {
        ContentUsingTheEditor (cmn::PluginEditor& e, bool& flag) : owner (e), sawManager (flag) { setSize (100, 100); }
        ~ContentUsingTheEditor() override { sawManager = owner.getPresetManager() != nullptr; }

        cmn::PluginEditor& owner;
        bool& sawManager;
    };

    bool sawManager = false;
    // Shows the probe as the content of a dialog over the editor.
    cmn::FullClientDialog::show (*editor, "Probe", std::make_unique<ContentUsingTheEditor> (*editor, sawManager));
    // Destroying the editor with the dialog open; sawManager true shows the dialog's content went
    // before the preset manager did.
    editor.reset();
    EXPECT_TRUE (sawManager);
}

TEST_F (PresetManagerTest, OpenPresetFolderGoesThroughTheOpener)
{
    // Records the paths it is asked to open instead of opening them.
    const kestrelon::test::RecordingOpener opener;

    // The preset folder is gone before the request.
    ASSERT_TRUE (presetFolder.deleteRecursively());
    manager().openPresetFolder();

    // The folder is created again before it is opened.
    EXPECT_TRUE (presetFolder.isDirectory());
    // The opener received exactly one path, the preset folder's.
    EXPECT_EQ (opener.getOpened(), juce::StringArray (presetFolder.getFullPathName()));
}
} // namespace
