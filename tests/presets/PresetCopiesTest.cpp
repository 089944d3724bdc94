#include "presets/PresetFixture.h"

#include "presets/AskUserAboutDelete.h"
#include "presets/AskUserAboutSaveChanges.h"

#include <gtest/gtest.h>

namespace
{
using kestrelon::test::PresetFixture;
using kestrelon::test::runMessageLoopUntil;
using kestrelon::test::runPostedMessages;

using DeleteQuestion = cmn::PluginPresetManager::AskUserAboutDelete;
using SaveChanges = cmn::PluginPresetManager::AskUserAboutSaveChanges;

/** A copied preset file keeps the uid of its original. Here: a copy of the User
    folder kept beside it, a file-manager copy inside User, and an archived copy in a
    folder that sorts before User; each file with a "drive" of its own. */
class PresetCopiesTest : public PresetFixture
{
protected:
    void SetUp() override
    {
        PresetFixture::SetUp();

        for (const auto& [path, uid, drive] : presets)
            writePreset (path, juce::File (presetFolder.getChildFile (path)).getFileNameWithoutExtension()
                                   .upToFirstOccurrenceOf (" (", false, false),
                         uid, { { "drive", drive } });

        openEditor();
        bytesBefore = readAll();
    }

    struct Preset { const char* path; const char* uid; const char* drive; };

    // In list order: default 1, then 2 to 8.
    static constexpr Preset presets[] = {
        { "Archive/Alpha.kstl_preset", "{A}", "0.7" },
        { "User/Alpha.kstl_preset", "{A}", "0.1" },
        { "User/Bravo.kstl_preset", "{B}", "0.2" },
        { "User/Charlie.kstl_preset", "{C}", "0.5" },
        { "User/Charlie (copy).kstl_preset", "{C}", "0.6" },
        { "User backup/Alpha.kstl_preset", "{A}", "0.3" },
        { "User backup/Bravo.kstl_preset", "{B}", "0.4" },
    };

    juce::File fileOf (const char* path) const    { return presetFolder.getChildFile (path); }

    cmn::PresetListEntry entryOfFile (const juce::File& file) const
    {
        cmn::PresetListEntry entry;
        presetList().findPresetByFile (file.getFullPathName(), entry);
        return entry;
    }

    /** Picks the preset in the selector's list, as the player does, and waits until
        the mark has been brought up to date. */
    void pick (const juce::File& file)
    {
        const auto id = entryOfFile (file).itemId;
        ASSERT_GT (id, 0) << file.getFullPathName();
        cmn::PluginPresetCombo::popupMenuFinished (id, combo());
        runPostedMessages();
        runPostedMessages();
        ASSERT_EQ (combo()->getSelectedId(), id);
    }

    std::map<juce::String, juce::String> readAll() const
    {
        std::map<juce::String, juce::String> bytes;

        for (const auto& preset : presets)
            bytes[preset.path] = fileOf (preset.path).existsAsFile() ? fileOf (preset.path).loadFileAsString()
                                                                     : juce::String ("(gone)");

        return bytes;
    }

    /** Every preset file but the one given holds what it held at the start. */
    void expectOthersUnchanged (const char* except) const
    {
        auto now = readAll();
        now.erase (except);
        auto before = bytesBefore;
        before.erase (except);
        EXPECT_EQ (now, before);
    }

    std::map<juce::String, juce::String> bytesBefore;
};

struct CopyCase
{
    const char* name;
    const char* picked;
    float drive;
    bool isUser;
};

class PickedCopyTest : public PresetCopiesTest,
                       public ::testing::WithParamInterface<CopyCase>
{
};

// Whatever other file holds the same uid, the preset the player picked is the one
// marked, saved over, deleted and stepped from.
TEST_P (PickedCopyTest, MarkSaveDeleteAndSteppingActOnThePickedFile)
{
    const auto& c = GetParam();
    const auto picked = fileOf (c.picked);

    pick (picked);
    EXPECT_FLOAT_EQ (valueOf ("drive"), c.drive);
    EXPECT_FALSE (combo()->modified) << "a star at once";
    EXPECT_FALSE (manager().isCurrentPresetModified());
    EXPECT_EQ (manager().isCurrentPresetUser(), c.isUser);
    EXPECT_EQ (manager().canSelectNextPreset(), entryOfFile (picked).itemId < presetList().getItemCounter());

    modify (0.95f);
    EXPECT_EQ (manager().saveCurrentPreset(), c.isUser);
    EXPECT_FLOAT_EQ (storedDrive (picked), c.isUser ? 0.95f : c.drive);
    expectOthersUnchanged (c.picked);
    runPostedMessages();
    EXPECT_EQ (combo()->getSelectedId(), entryOfFile (picked).itemId);

    manager().askUserToDeletePreset();
    auto* question = openDialog<DeleteQuestion>();
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (question->getQuestion(), "Do you want to delete preset '" + entryOfFile (picked).presetName + "'?");
    clickButton (*question, "Ok");
    runPostedMessages();
    runPostedMessages();

    EXPECT_EQ (picked.existsAsFile(), ! c.isUser);
    expectOthersUnchanged (c.picked);
}

INSTANTIATE_TEST_SUITE_P (Copies, PickedCopyTest, ::testing::Values (
    CopyCase { "UserAlphaAfterAnArchivedCopy", "User/Alpha.kstl_preset", 0.1f, true },
    CopyCase { "ArchivedAlpha", "Archive/Alpha.kstl_preset", 0.7f, false },
    CopyCase { "CopyInsideUser", "User/Charlie (copy).kstl_preset", 0.6f, true },
    CopyCase { "BackupAlpha", "User backup/Alpha.kstl_preset", 0.3f, false },
    CopyCase { "BackupBravoLastInTheList", "User backup/Bravo.kstl_preset", 0.4f, false }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST_F (PresetCopiesTest, YesToTheQuestionSavesThePickedCopy)
{
    const auto copy = fileOf ("User/Charlie (copy).kstl_preset");
    pick (copy);
    modify (0.95f);

    manager().selectPreset (1);
    auto* question = openDialog<SaveChanges>();
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (question->getQuestion(), "Do you want to save changes?");
    clickButton (*question, "Yes");

    ASSERT_TRUE (runMessageLoopUntil ([this] { return processor.currentPresetUid == cmn::PluginProcessor::defaultPresetUid; }));
    EXPECT_FLOAT_EQ (storedDrive (copy), 0.95f);
    expectOthersUnchanged ("User/Charlie (copy).kstl_preset");
}

// The state kept at quit brings back the copy that was picked, not the first file
// with its uid; only when that file has gone does the uid alone find the preset (which
// then shows the star: the sound is still the removed copy's).
TEST_F (PresetCopiesTest, ARestartRestoresThePickedFileFirstAndItsUidSecond)
{
    struct Case { const char* picked; bool removedBeforeRestart; const char* expected; };

    for (const auto& c : { Case { "User backup/Bravo.kstl_preset", false, "User backup/Bravo.kstl_preset" },
                           Case { "User/Charlie (copy).kstl_preset", false, "User/Charlie (copy).kstl_preset" },
                           Case { "User/Charlie (copy).kstl_preset", true, "User/Charlie.kstl_preset" } })
    {
        pick (fileOf (c.picked));

        juce::MemoryBlock state;
        processor.getStateInformation (state);
        editor.reset();
        processor.currentPresetUid = cmn::PluginProcessor::defaultPresetUid;
        processor.currentPresetFile = {};

        if (c.removedBeforeRestart)
        {
            ASSERT_TRUE (fileOf (c.picked).deleteFile());
        }

        processor.setStateInformation (state.getData(), (int) state.getSize());
        openEditor();
        runPostedMessages();

        EXPECT_EQ (combo()->getSelectedId(), entryOfFile (fileOf (c.expected)).itemId) << c.picked;
        EXPECT_EQ (manager().isCurrentPresetUser(), juce::String (c.expected).startsWith ("User/")) << c.picked;
        EXPECT_EQ (manager().isCurrentPresetModified(), c.removedBeforeRestart) << "the sound is the copy's";
    }
}
} // namespace
