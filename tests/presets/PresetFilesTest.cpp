#include "presets/PresetFixture.h"

#include "platform/AtomicFileWriter.h"
#include "platform/SafeXmlReader.h"
#include "presets/PresetFiles.h"
#include "presets/PresetFolder.h"
#include "support/ChildProcesses.h"
#include "support/TemporaryFolder.h"
#include "support/WithoutHome.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using cmn::PresetFolder;
using kestrelon::test::PresetFixture;
using kestrelon::test::TemporaryFolder;

namespace PresetFiles = cmn::PresetFiles;

class PresetFileTest : public PresetFixture
{
protected:
    void SetUp() override
    {
        PresetFixture::SetUp();
        openEditor();
    }
};

TEST_F (PresetFileTest, SavedFileBytesAreTheDeclarationAnEmptyLineAndTheWrappedElement)
{
    const std::pair<const char*, float> values[] = {
        { "in_level", 0.5f }, { "bypass", 1.0f }, { "out_level", 1.0f }, { "drive", 0.0f },
        { "blend", 0.5f }, { "bass", 0.25f }, { "middle", 0.75f }, { "treble", 1.0f },
        { "presence", 0.0f }, { "overdrive", 0.5f }, { "level", 0.5f },
    };

    for (const auto& [id, value] : values)
        setParameter (id, value);

    const auto element = PresetFolder::createPresetXml (processor, "{04C6D348-F041-D486-003F-DD970C58DE41}",
                                                        juce::CharPointer_UTF8 ("Bass & <Amp> \"\xc3\xa9\""));
    const auto file = presetFolder.getChildFile ("Exact.kstl_preset");
    ASSERT_TRUE (PresetFiles::writePresetFile (*element, file, false).wasOk());

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));

    EXPECT_EQ (bytes.toString().toStdString(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
               "<Vexmora-Kestrelon uid=\"{04C6D348-F041-D486-003F-DD970C58DE41}\" "
               "preset_name=\"Bass &amp; &lt;Amp&gt; &quot;&#233;&quot;\"\r\n"
               "                   in_level=\"0.5\" bypass=\"1.0\" out_level=\"1.0\" drive=\"0.0\" blend=\"0.5\"\r\n"
               "                   bass=\"0.25\" middle=\"0.75\" treble=\"1.0\" presence=\"0.0\" overdrive=\"0.5\"\r\n"
               "                   level=\"0.5\"/>\r\n");
}

TEST_F (PresetFileTest, WritingNeverReplacesAnExistingFile)
{
    const auto file = writeText ("Taken.kstl_preset", "keep me");
    const auto element = PresetFolder::createPresetXml (processor, "{U}", "New");

    EXPECT_EQ (PresetFiles::writePresetFile (*element, file, false).getErrorMessage(), "File exists");
    EXPECT_EQ (file.loadFileAsString(), "keep me");
    EXPECT_EQ (presetFolder.getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST (PresetUid, IsStableBracedUpperCaseHexAndDiffersBetweenPaths)
{
    const auto uid = PresetFolder::createPresetUid ("/home/a/Documents/User/Bass.kstl_preset");

    EXPECT_EQ (uid, PresetFolder::createPresetUid ("/home/a/Documents/User/Bass.kstl_preset"));
    EXPECT_EQ (uid.length(), 38);
    EXPECT_TRUE (uid.startsWith ("{") && uid.endsWith ("}"));

    for (const auto dash : { 9, 14, 19, 24 })
        EXPECT_EQ (uid[dash], '-');

    EXPECT_TRUE (uid.substring (1, 37).removeCharacters ("-").containsOnly ("0123456789ABCDEF"));
    EXPECT_EQ (uid.substring (1, 37).removeCharacters ("-").length(), 32);

    // Paths are hashed as they are: case, one character or a trailing blank count.
    for (const auto* other : { "/home/a/Documents/User/bass.kstl_preset", "/home/a/Documents/User/Bass.kstl_preseT",
                               "/home/a/Documents/User/Bass.kstl_preset ", "" })
        EXPECT_NE (PresetFolder::createPresetUid (other), uid) << other;
    EXPECT_NE (PresetFolder::createPresetUid ("/p"), cmn::PluginProcessor::defaultPresetUid);

    // Pinned: a change of the digest's input would give stored paths other identifiers.
    EXPECT_EQ (PresetFolder::createPresetUid ("/home/a/Documents/Vexmora/Plugin_Presets/Vexmora-Kestrelon/User/Bass.kstl_preset"),
               "{15D0117E-7173-3722-58CF-B607FC20E202}");
}

TEST_F (PresetFileTest, UniqueNames)
{
    writePreset ("User/a.kstl_preset", "Bass", "{A}");
    writePreset ("User/b.kstl_preset", "Bass(7)", "{B}");
    writePreset ("User/c.kstl_preset", "(5)", "{C}");
    writePreset ("User/d.kstl_preset", "Bass(2)", "{D}");
    writePreset ("User/e.kstl_preset", "My Preset", "{E}");
    writePreset ("Live/f.kstl_preset", "Lead", "{F}");
    manager().rebuildPresetList();

    const std::pair<const char*, const char*> cases[] = {
        { "Fresh", "Fresh" },
        { "Bass", "Bass(1)" },
        { "BASS", "BASS(1)" },           // names compare ignoring case
        { "Bass(7)", "Bass(8)" },
        { "Bass()", "Bass()" },          // not taken: kept as it is
        { "Bass(2) ", "Bass(2) " },
        { "(5)", "(5)(1)" },             // a bracket at the start is not a number
        { "Default", "Default(1)" },     // the built-in preset holds the name
        { "DEFAULT", "DEFAULT(1)" },
        { "", "My Preset(1)" },
        { "lead", "lead(1)" },           // presets outside "User" take part too
        { "Bass(99999999999)", "Bass(99999999999)" },
    };

    for (const auto& [name, expected] : cases)
        EXPECT_EQ (presetList().makeUniquePresetName (name), juce::String (expected)) << name;

    // Bass() and a name with trailing blanks count on from their number once taken.
    writePreset ("User/g.kstl_preset", "Bass()", "{G}");
    writePreset ("User/h.kstl_preset", "Bass(2) ", "{H}");
    writePreset ("User/j.kstl_preset", "Bass(99999999999)", "{J}");
    manager().rebuildPresetList();
    EXPECT_EQ (presetList().makeUniquePresetName ("Bass()"), "Bass(1)");
    EXPECT_EQ (presetList().makeUniquePresetName ("Bass(2) "), "Bass(3)");
    EXPECT_EQ (presetList().makeUniquePresetName ("Bass(99999999999)"), "Bass(99999999999)(1)");   // too long to count on

    writePreset ("User/i.kstl_preset", "Bass(1)", "{I}");
    manager().rebuildPresetList();
    EXPECT_EQ (presetList().makeUniquePresetName ("Bass"), "Bass(3)");
}

TEST (PresetFileNames, StayWithinTheFileSystemLimitAndInTheirFolder)
{
    const juce::String ext (".kstl_preset");
    const auto emoji = juce::String (juce::CharPointer_UTF8 ("\xf0\x9f\x8e\xb8"));  // 4 bytes each

    juce::String longAscii, longEmoji;

    for (int i = 0; i < 300; ++i)
    {
        longAscii << "b";
        longEmoji << emoji;
    }

    const std::pair<juce::String, juce::String> cases[] = {
        { "Bass", "Bass" },
        { "a/b\\c:d*e?f\"g<h>i|j", "abcdefghij" },
        { "?|//", "" },                      // nothing legal left: the extension alone
        { "~root", "~root" },                // a file name, never a home folder
        { "..", ".." },
        { "line\nbreak\ttab", "linebreaktab" },
    };

    for (const auto& [name, expected] : cases)
        EXPECT_EQ (PresetFiles::createFileNameStem (name, ext), expected) << name;

    for (const auto& name : { longAscii, longEmoji })
    {
        const auto stem = PresetFiles::createFileNameStem (name, ext);
        EXPECT_FALSE (stem.isEmpty());
        EXPECT_LE ((int) (stem + ext + "(9999)").getNumBytesAsUTF8(), 255);
        EXPECT_TRUE (name.startsWith (stem));
    }

    const TemporaryFolder temporary;
    const auto& folder = temporary.getFile();
    ASSERT_TRUE (folder.isDirectory());

    for (const auto& [name, expected] : cases)
    {
        const auto file = PresetFiles::createNonexistentFile (folder, name, ext);
        EXPECT_EQ (file.getParentDirectory(), folder) << name;
        EXPECT_EQ (file.getFileName(), expected + ext) << name;
    }

    // A taken name is numbered before the extension, counting on from a number.
    for (const auto* name : { "Bass.kstl_preset", "Bass(2).kstl_preset", "Amp(7).kstl_preset" })
        ASSERT_TRUE (folder.getChildFile (name).create());

    EXPECT_EQ (PresetFiles::createNonexistentFile (folder, "Bass", ext).getFileName(), "Bass(3).kstl_preset");
    EXPECT_EQ (PresetFiles::createNonexistentFile (folder, "Amp(7)", ext).getFileName(), "Amp(8).kstl_preset");

    const auto longFile = PresetFiles::createNonexistentFile (folder, longEmoji, ext);
    EXPECT_TRUE (longFile.create());
    EXPECT_TRUE (PresetFiles::createNonexistentFile (folder, longEmoji, ext).create());
}

TEST_F (PresetFileTest, ReadingReplacesTheNodeOrLeavesItAlone)
{
    const auto good = writeText ("Good.kstl_preset",
                                 "<Other uid=\"{X}\" extra=\"1\" preset_name=\"Odd\" itemId=\"99\" "
                                 "preset_file=\"/etc/passwd\" is_user=\"1\"><child uid=\"{Y}\" itemId=\"98\" "
                                 "preset_file=\"/etc/group\" is_user=\"1\"><inner itemId=\"97\"/></child></Other>");
    const auto bad = writeText ("Bad.kstl_preset", "not xml at all");

    juce::XmlElement node ("preset7");
    node.setAttribute ("keep", "yes");
    PresetFolder::readPresetFile (bad, node);
    PresetFolder::readPresetFile (presetFolder.getChildFile ("Missing.kstl_preset"), node);
    EXPECT_EQ (node.getTagName(), "preset7");
    EXPECT_EQ (node.getStringAttribute ("keep"), "yes");

    // Any tag, any extra attribute; what only the scan may say is never read.
    PresetFolder::readPresetFile (good, node);
    EXPECT_EQ (node.getTagName(), "Other");
    EXPECT_FALSE (node.hasAttribute ("keep"));
    EXPECT_EQ (node.getStringAttribute ("extra"), "1");
    EXPECT_EQ (node.getStringAttribute ("preset_name"), "Odd");
    EXPECT_FALSE (node.hasAttribute ("itemId"));
    EXPECT_FALSE (node.hasAttribute ("preset_file"));
    EXPECT_FALSE (node.hasAttribute ("is_user"));
    EXPECT_EQ (node.getNumChildElements(), 1);

    // Nor from any element inside: the file's children come along, without them.
    const auto* child = node.getChildByName ("child");
    ASSERT_NE (child, nullptr);
    EXPECT_EQ (child->getStringAttribute ("uid"), "{Y}");
    EXPECT_EQ (child->getNumAttributes(), 1);
    ASSERT_NE (child->getChildByName ("inner"), nullptr);
    EXPECT_EQ (child->getChildByName ("inner")->getNumAttributes(), 0);
}

TEST (PresetFileWrite, GoesThroughATemporaryFileAndLeavesNoneBehind)
{
    const TemporaryFolder temporary;
    const auto& folder = temporary.getFile();
    ASSERT_TRUE (folder.isDirectory());
    const auto target = folder.getChildFile ("Bass.kstl_preset");

    juce::XmlElement element ("Vexmora-Kestrelon");
    element.setAttribute ("drive", 0.5);

    ASSERT_TRUE (PresetFiles::writePresetFile (element, target, false).wasOk());
    EXPECT_FALSE (PresetFiles::writePresetFile (element, target, false).wasOk());   // taken: never replaced

    element.setAttribute ("drive", 0.25);
    ASSERT_TRUE (PresetFiles::writePresetFile (element, target, true).wasOk());

    const auto read = cmn::SafeXmlReader::parseFile (target);
    ASSERT_NE (read, nullptr);
    EXPECT_EQ (read->getStringAttribute ("drive"), "0.25");
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);

    // A name at the length limit still has room for its temporary file's name.
    const auto longTarget = PresetFiles::createNonexistentFile (folder, juce::String::repeatedString (
                                                                    juce::CharPointer_UTF8 ("\xc3\xa9"), 300), ".kstl_preset");
    EXPECT_GT (longTarget.getFileName().getNumBytesAsUTF8(), 230u);
    EXPECT_TRUE (PresetFiles::writePresetFile (element, longTarget, false).wasOk());
    EXPECT_TRUE (longTarget.existsAsFile());

    // A folder that is gone fails cleanly, and says why.
    EXPECT_EQ (PresetFiles::writePresetFile (element, folder.getChildFile ("none/x.kstl_preset"), true).getErrorMessage(),
               "No such file or directory");
}
// A save killed while it writes a preset of a long name leaves a temporary file whose
// name still tells that it is a preset's, so the next save or scan tidies it.
TEST (PresetFileWrite, ALeftoverOfALongNameIsTidiedAsAnyOther)
{
    const TemporaryFolder temporary;
    const auto& folder = temporary.getFile();
    const auto target = PresetFiles::createNonexistentFile (folder, juce::String::repeatedString (
                                                                juce::CharPointer_UTF8 ("\xc3\xa9"), 300), ".kstl_preset");
    ASSERT_GT (target.getFileName().getNumBytesAsUTF8(), 230u);

    juce::XmlElement element ("Vexmora-Kestrelon");
    element.setAttribute ("drive", 0.5);

    // The child may write a few bytes only: the write past them kills it (SIGXFSZ)
    // between its temporary file and the rename, as a kill at the wrong moment does.
    const auto child = ::fork();
    ASSERT_GE (child, 0);

    if (child == 0)
    {
        const rlimit noCore { 0, 0 }, fewBytes { 16, 16 };
        ::setrlimit (RLIMIT_CORE, &noCore);
        ::setrlimit (RLIMIT_FSIZE, &fewBytes);
        ::signal (SIGXFSZ, SIG_DFL);
        PresetFiles::writePresetFile (element, target, true);
        ::_exit (0);
    }

    int status = 0;
    ASSERT_EQ (::waitpid (child, &status, 0), child);
    ASSERT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == SIGXFSZ) << "the save was not cut off";

    const auto left = folder.findChildFiles (juce::File::findFiles, false, "*");
    ASSERT_EQ (left.size(), 1);
    EXPECT_TRUE (cmn::AtomicFileWriter::isLeftoverOfGoneWriter (left[0].getFileName())) << left[0].getFileName();

    PresetFiles::removeSaveLeftovers (folder);
    EXPECT_FALSE (left[0].exists()) << left[0].getFileName() << " was left";
}

//==============================================================================
TEST (PresetFolderListing, FilesSortByTheirNameWithoutTheExtensionAmongTheFolders)
{
    const TemporaryFolder temporary;
    const auto& folder = temporary.getFile();

    // In the order expected: a file by its name without the extension, ignoring
    // case, then exact; a folder by its whole name; on a tie the whole names decide.
    const std::pair<const char*, bool> entries[] = {
        { "Bass", true },
        { "Bass.kstl_preset", false },
        { "Bass(1)", true },
        { "Bass(1).xml", false },
        { "My Preset.kstl_preset", false },
        { "my preset.kstl_preset", false },
        { "My Preset(1).kstl_preset", false },
        { "My Preset(2).KSTL_PRESET", false },
        { "User", true },
        { "user", true },
    };

    for (const auto& [name, isFolder] : entries)
        ASSERT_TRUE (isFolder ? folder.getChildFile (name).createDirectory().wasOk()
                              : folder.getChildFile (name).create().wasOk()) << name;

    juce::StringArray listed, expected;

    for (const auto& entry : PresetFiles::listFolder (folder))
        listed.add (entry.file.getFileName());

    for (const auto& entry : entries)
        expected.add (entry.first);

    EXPECT_EQ (listed, expected);
}

// Only in the folders the program writes (a folder named User, or where it saves), and
// only a preset's temporary file whose writer is gone: a followed link to a shared
// folder may hold another writer's save in flight.
TEST_F (PresetFileTest, ScansAndSavesRemoveWhatKilledSavesLeftButNeverARunningSave)
{
    const auto gone = juce::String (kestrelon::test::makeGoneProcessId());
    const auto self = juce::String (::getpid());
    const auto leftover = [] (const juce::File& folder, const juce::String& pid, const juce::String& name = "Bass.kstl_preset")
    {
        auto file = folder.getChildFile ("." + name + ".tmp-" + pid + "-3f2a");
        EXPECT_TRUE (file.replaceWithText ("half a preset"));
        return file;
    };

    const auto user = presetFolder.getChildFile ("User");
    const auto live = user.getChildFile ("Live");
    ASSERT_TRUE (live.createDirectory());
    const auto goneInUser = leftover (user, gone);
    const auto running = leftover (user, self);
    const auto otherName = user.getChildFile (".Bass.kstl_preset.tmp-" + gone + "-3F2A");
    ASSERT_TRUE (otherName.replaceWithText ("not of the writer's form"));
    const auto notAPreset = leftover (user, gone, "notes.txt");
    const auto goneInTop = leftover (presetFolder, gone);
    const auto goneInLive = leftover (live, gone);

    manager().rebuildPresetList();
    EXPECT_FALSE (goneInUser.exists());
    EXPECT_TRUE (running.exists());
    EXPECT_TRUE (otherName.exists());
    EXPECT_TRUE (notAPreset.exists()) << "another program's temporary file was removed";
    EXPECT_TRUE (goneInTop.exists()) << "a folder the program never writes was cleaned";
    EXPECT_TRUE (goneInLive.exists()) << "a folder the program never writes was cleaned";

    // A save into a folder, without a scan.
    juce::XmlElement element ("Vexmora-Kestrelon");
    ASSERT_TRUE (PresetFiles::writePresetFile (element, live.getChildFile ("Bass.kstl_preset"), true).wasOk());
    EXPECT_FALSE (goneInLive.exists());
    EXPECT_TRUE (running.exists());
}

TEST (PresetFolderWithoutHome, HasNoFolderAndWritesNothing)
{
    if (! kestrelon::test::canRunWithoutHome())
        GTEST_SKIP() << "needs root, to become an account the user database does not know";

    // Not "/Vexmora/...": no folder, no file for a new preset, and a save that fails.
    const auto found = kestrelon::test::runWithoutHome ([]
    {
        const cmn::PresetFolder folder ("Vexmora/Presets");
        juce::File file;
        folder.createNewUserFile ("Bass", file);
        const auto written = cmn::PresetFiles::writePresetFile (juce::XmlElement ("PRESET"), file, false);
        return (folder.getFolder().getFullPathName() + "|" + file.getFullPathName() + "|"
                + (written.failed() ? "failed" : "written")).toStdString();
    });

    EXPECT_EQ (found.value_or ("(no answer)"), "||failed");
}
} // namespace
