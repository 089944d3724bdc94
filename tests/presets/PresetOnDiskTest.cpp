#include "presets/PresetFixture.h"

#include "presets/AskUserAboutChangedFile.h"
#include "presets/AskUserAboutPresetName.h"
#include "presets/AskUserAboutSaveChanges.h"

#include "platform/PathKind.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using cmn::PluginPresetManager;
using kestrelon::test::PresetFixture;
using kestrelon::test::runMessageLoopUntil;
using kestrelon::test::runMessageLoopUntilNoneIsModal;

using ChangedFile = PluginPresetManager::AskUserAboutChangedFile;
using PresetName = PluginPresetManager::AskUserAboutPresetName;

/** Two user presets, "Growl" and "Purr", whose files another program may change
    between the player's steps. */
class PresetOnDiskTest : public PresetFixture
{
protected:
    void SetUp() override
    {
        PresetFixture::SetUp();
        growl = writePreset ("User/Growl.kstl_preset", "Growl", "{G}", { { "drive", "0.74" }, { "bass", "0.5" } });
        purr = writePreset ("User/Purr.kstl_preset", "Purr", "{P}", { { "drive", "0.3" } });
        openEditor();
    }

    /** Picks the preset as the player does, when there are no changes to ask about. */
    void pick (const juce::String& uid)
    {
        manager().selectPreset (entryOf (uid).itemId);
        ASSERT_TRUE (runMessageLoopUntil ([this, uid] { return processor.currentPresetUid == uid; }));
        settle();
    }

    /** What an editor, a sync client or another copy of the program leaves in Growl's file. */
    void changeGrowlOutside()
    {
        writePreset ("User/Growl.kstl_preset", "Growl", "{G}", { { "drive", "0.1" }, { "bass", "0.9" } });
    }

    /** Closes the editor as a quit does, runs the step while the program is closed, and
        starts again from the state it kept. */
    void restartAfter (const std::function<void()>& whileClosed)
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        editor.reset();
        ASSERT_TRUE (runMessageLoopUntilNoneIsModal());
        whileClosed();
        processor.setStateInformation (state.getData(), (int) state.getSize());
        openEditor();
        settle();
    }

    static float stored (const juce::File& file, const char* id)
    {
        const auto xml = cmn::SafeXmlReader::parseFile (file);
        return xml != nullptr ? (float) xml->getDoubleAttribute (id) : -1.0f;
    }

    juce::File growl, purr;
};

// Stepping away and back loads what the file holds now, and a save then keeps the
// other program's values beside the player's tweak.
TEST_F (PresetOnDiskTest, ChoosingAPresetLoadsWhatItsFileHoldsNow)
{
    pick ("{G}");
    changeGrowlOutside();

    manager().selectNextPreset();
    ASSERT_TRUE (runMessageLoopUntil ([this] { return processor.currentPresetUid == "{P}"; }));
    manager().selectPreviousPreset();
    ASSERT_TRUE (runMessageLoopUntil ([this] { return processor.currentPresetUid == "{G}"; }));

    EXPECT_FLOAT_EQ (valueOf ("drive"), 0.1f);
    EXPECT_FLOAT_EQ (valueOf ("bass"), 0.9f);
    EXPECT_FALSE (manager().isCurrentPresetModified());

    setParameter ("middle", 0.2f);
    ASSERT_TRUE (manager().saveCurrentPreset());
    EXPECT_FLOAT_EQ (stored (growl, "drive"), 0.1f);
    EXPECT_FLOAT_EQ (stored (growl, "bass"), 0.9f);
    EXPECT_FLOAT_EQ (stored (growl, "middle"), 0.2f);
}

enum class Answer { saveAs, overwrite, cancel };

struct ChangedFileCase
{
    const char* name;
    Answer answer;
    float growlDrive, growlBass;      // in Growl's file afterwards
    bool newPreset;            // Growl(1) holds the player's sound
    bool stillModified;
};

class ChangedFileTest : public PresetOnDiskTest,
                        public ::testing::WithParamInterface<ChangedFileCase>
{
};

// A save over a file that changed outside since it was loaded asks first; only
// "Overwrite" replaces what the other program wrote.
TEST_P (ChangedFileTest, SaveOverAFileChangedOutsideAsksFirst)
{
    const auto& c = GetParam();
    pick ("{G}");
    changeGrowlOutside();
    modify (0.42f);

    EXPECT_FALSE (manager().saveCurrentPreset());
    auto* question = openDialog<ChangedFile>();
    ASSERT_NE (question, nullptr) << "saved over the other program's file without a word";
    EXPECT_FLOAT_EQ (stored (growl, "drive"), 0.1f);
    EXPECT_TRUE (question->getQuestion().contains ("'Growl'")) << question->getQuestion();

    clickButton (*question, c.answer == Answer::saveAs ? "Save As" : c.answer == Answer::overwrite ? "Overwrite" : "Cancel");

    // Save As asks for the name next.
    if (c.answer == Answer::saveAs)
    {
        ASSERT_TRUE (runMessageLoopUntil ([this] { return openDialog<PresetName>() != nullptr; })) << "no name dialog";
        clickButton (*openDialog<PresetName>(), "Ok");
    }

    ASSERT_TRUE (runMessageLoopUntilNoneIsModal());
    settle();

    const auto copy = presetFolder.getChildFile ("User/Growl(1).kstl_preset");
    EXPECT_FLOAT_EQ (stored (growl, "drive"), c.growlDrive);
    EXPECT_FLOAT_EQ (stored (growl, "bass"), c.growlBass);
    EXPECT_EQ (copy.existsAsFile(), c.newPreset);

    if (c.newPreset)
    {
        EXPECT_FLOAT_EQ (stored (copy, "drive"), 0.42f);
    }

    EXPECT_EQ (manager().isCurrentPresetModified(), c.stillModified);
    EXPECT_FLOAT_EQ (valueOf ("drive"), 0.42f);
}

INSTANTIATE_TEST_SUITE_P (Answers, ChangedFileTest, ::testing::Values (
    ChangedFileCase { "SaveAsKeepsBoth", Answer::saveAs, 0.1f, 0.9f, true, false },
    ChangedFileCase { "Overwrite", Answer::overwrite, 0.42f, 0.5f, false, false },
    ChangedFileCase { "Cancel", Answer::cancel, 0.1f, 0.9f, false, true }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// Two copies of the program on the same folder: what one saved, the other neither
// loads stale nor writes over from its older copy.
TEST_F (PresetOnDiskTest, TwoCopiesOfTheProgramNeverSaveOverEachOther)
{
    KestrelonProcessor otherProcessor;
    const auto other = kestrelon::test::createKestrelonEditor (otherProcessor);
    ASSERT_NE (other, nullptr);
    auto& otherManager = *other->getPresetManager();
    const auto otherValue = [&] (const char* id) { return otherProcessor.parameterTree.getParameter (id)->getValue(); };

    // This copy saves Drive at 42; the other then steps to Growl and finds it so.
    pick ("{G}");
    modify (0.42f);
    ASSERT_TRUE (manager().saveCurrentPreset());

    otherManager.selectPreset (entryOf ("{G}").itemId);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return otherProcessor.currentPresetUid == "{G}"; }));
    EXPECT_FLOAT_EQ (otherValue ("drive"), 0.42f);

    // This copy saves again; the other, holding the older values, turns Bass and saves.
    modify (0.43f);
    ASSERT_TRUE (manager().saveCurrentPreset());
    otherProcessor.parameterTree.getParameter ("bass")->setValueNotifyingHost (0.8f);

    EXPECT_FALSE (otherManager.saveCurrentPreset());
    EXPECT_FLOAT_EQ (stored (growl, "drive"), 0.43f);
    EXPECT_FLOAT_EQ (stored (growl, "bass"), 0.5f);
}

// What the program last saw in a file counts over a restart: a change made outside
// while it was closed is not written over by the change the program kept.
TEST_F (PresetOnDiskTest, AFileChangedWhileTheProgramWasClosedIsNotWrittenOver)
{
    pick ("{G}");
    modify (0.42f);
    restartAfter ([this] { changeGrowlOutside(); });

    EXPECT_FALSE (manager().saveCurrentPreset());
    EXPECT_NE (openDialog<ChangedFile>(), nullptr);
    EXPECT_FLOAT_EQ (stored (growl, "drive"), 0.1f);
}

// A file renamed while the program was closed is found again by its uid, and what the
// program last saw in it still counts: a hand edit made with the rename is not written
// over, a rename alone is saved over as the player's own file.
TEST_F (PresetOnDiskTest, AFileRenamedWhileTheProgramWasClosedKeepsWhatTheProgramSawInIt)
{
    const auto renamed = growl.getSiblingFile ("Growl v2.kstl_preset");

    for (const auto editedByHand : { true, false })
    {
        pick ("{G}");
        modify (0.42f);
        restartAfter ([&]
        {
            if (editedByHand)
                changeGrowlOutside();

            ASSERT_TRUE (growl.moveFileTo (renamed));
        });

        const auto* how = editedByHand ? "renamed and edited" : "renamed";
        ASSERT_EQ (entryOf ("{G}").presetFile.getFullPathName(), renamed.getFullPathName()) << how;
        EXPECT_TRUE (manager().isCurrentPresetModified()) << how;
        EXPECT_EQ (manager().saveCurrentPreset(), ! editedByHand) << how;
        EXPECT_FLOAT_EQ (stored (renamed, "drive"), editedByHand ? 0.1f : 0.42f) << how;

        auto* question = openDialog<ChangedFile>();
        EXPECT_EQ (question != nullptr, editedByHand) << how;

        if (question != nullptr)
            clickButton (*question, "Cancel");

        ASSERT_TRUE (runMessageLoopUntilNoneIsModal());
        ASSERT_TRUE (renamed.moveFileTo (growl));
        manager().rebuildPresetList();
    }
}

// Choosing the current preset again reads its file again, as choosing any other does.
TEST_F (PresetOnDiskTest, ChoosingTheCurrentPresetAgainLoadsWhatItsFileHoldsNow)
{
    pick ("{G}");
    changeGrowlOutside();

    cmn::PluginPresetCombo::popupMenuFinished (entryOf ("{G}").itemId, combo());
    EXPECT_TRUE (runMessageLoopUntil ([this] { return std::abs (valueOf ("drive") - 0.1f) < 1.0e-6f; }))
        << "the knobs kept what the file held before";
    EXPECT_FLOAT_EQ (valueOf ("bass"), 0.9f);
    EXPECT_EQ (processor.currentPresetUid, "{G}");

    // Read, so a save writes over it without asking.
    settle();
    EXPECT_FALSE (manager().isCurrentPresetModified());
    setParameter ("middle", 0.2f);
    EXPECT_TRUE (manager().saveCurrentPreset());
}

// The file goes while "Preset file has changed" is open: Overwrite does not make it
// again, and the player is asked as for any file that went.
TEST_F (PresetOnDiskTest, OverwriteOnAFileThatWentMeanwhileAsksAsForAGoneFile)
{
    pick ("{G}");
    changeGrowlOutside();
    modify (0.42f);

    EXPECT_FALSE (manager().saveCurrentPreset());
    auto* question = openDialog<ChangedFile>();
    ASSERT_NE (question, nullptr);
    ASSERT_TRUE (growl.deleteFile());
    clickButton (*question, "Overwrite");

    EXPECT_TRUE (runMessageLoopUntil ([this]
    {
        auto* asked = openDialog<ChangedFile>();
        return asked != nullptr && asked->getParentComponent()->getName() == "Preset file is gone";
    })) << "not asked about the file that went";
    EXPECT_FALSE (growl.exists()) << "the file that went was made again";
    EXPECT_TRUE (manager().isCurrentPresetModified());
}

// A file that was moved, renamed or deleted outside is not written again under its old
// name: a save asks, offering only Save As; picking it tells that it cannot be read.
TEST_F (PresetOnDiskTest, AFileThatWentIsNeitherMadeAgainNorLoaded)
{
    pick ("{G}");
    modify (0.42f);
    ASSERT_TRUE (growl.moveFileTo (growl.getSiblingFile ("Renamed.kstl_preset")));

    EXPECT_FALSE (manager().saveCurrentPreset());
    auto* question = openDialog<ChangedFile>();
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (question->getParentComponent()->getName(), "Preset file is gone");

    for (auto* child : question->getChildren())
    {
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
        {
            EXPECT_NE (button->getButtonText(), "Overwrite");
        }
    }

    clickButton (*question, "Cancel");
    runMessageLoopUntilNoneIsModal();
    EXPECT_FALSE (growl.exists());
    EXPECT_TRUE (manager().isCurrentPresetModified());

    // Purr goes too; picking it (after dropping the changes) says so and loads nothing.
    ASSERT_TRUE (purr.deleteFile());
    manager().selectNextPreset();
    auto* saveChanges = openDialog<PluginPresetManager::AskUserAboutSaveChanges>();
    ASSERT_NE (saveChanges, nullptr);
    clickButton (*saveChanges, "No");

    const auto [title, text] = waitForMessage();
    EXPECT_EQ (title, "Read error!");
    EXPECT_TRUE (text.contains (purr.getFullPathName())) << text;
    EXPECT_TRUE (text.contains ("No such file or directory")) << text;
    EXPECT_EQ (processor.currentPresetUid, "{G}");
    EXPECT_FLOAT_EQ (valueOf ("drive"), 0.42f);

    cmn::PresetListEntry entry;
    EXPECT_FALSE (presetList().findPresetByUid ("{P}", entry)) << "the list still offers the file that went";
}

//==============================================================================
static mode_t permissionsOf (const juce::File& file)
{
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// A preset kept in a synced folder through a link stays a link, and the file it names
// takes the save; a private preset stays private.
TEST_F (PresetOnDiskTest, SaveKeepsLinksAndPermissionBits)
{
    const kestrelon::test::TemporaryFolder synced;
    const auto shared = synced.getFile().getChildFile ("Shared.kstl_preset");
    ASSERT_TRUE (writePreset ("User/Growl.kstl_preset", "Shared", "{S}").moveFileTo (shared));
    ASSERT_EQ (::symlink (shared.getFullPathName().toRawUTF8(), growl.getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::chmod (shared.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_EQ (::chmod (purr.getFullPathName().toRawUTF8(), 0640), 0);
    manager().rebuildPresetList();

    pick ("{S}");
    modify (0.42f);
    ASSERT_TRUE (manager().saveCurrentPreset());
    EXPECT_EQ (cmn::getPathKind (growl), cmn::PathKind::symbolicLink) << "the link was replaced by a file";
    EXPECT_FLOAT_EQ (stored (shared, "drive"), 0.42f);
    EXPECT_EQ (permissionsOf (shared), (mode_t) 0600);
    EXPECT_EQ (synced.getFile().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);

    pick ("{P}");
    modify (0.43f);
    ASSERT_TRUE (manager().saveCurrentPreset());
    EXPECT_FLOAT_EQ (stored (purr, "drive"), 0.43f);
    EXPECT_EQ (permissionsOf (purr), (mode_t) 0640);
}

// A preset the player made read-only is not written over, whoever runs the program:
// Save says so and the edits stay.
TEST_F (PresetOnDiskTest, AReadOnlyPresetIsNotWrittenOver)
{
    pick ("{G}");
    modify (0.42f);
    ASSERT_EQ (::chmod (growl.getFullPathName().toRawUTF8(), 0444), 0);
    const auto bytes = growl.loadFileAsString();

    EXPECT_FALSE (manager().saveCurrentPreset());
    const auto [title, text] = waitForMessage();
    EXPECT_EQ (title, "Write error!");
    EXPECT_TRUE (text.contains (growl.getFullPathName()) && text.contains ("read-only")) << text;

    EXPECT_EQ (growl.loadFileAsString(), bytes);
    EXPECT_EQ (permissionsOf (growl), (mode_t) 0444);
    EXPECT_TRUE (manager().isCurrentPresetModified());
    EXPECT_FLOAT_EQ (valueOf ("drive"), 0.42f);
}
} // namespace
