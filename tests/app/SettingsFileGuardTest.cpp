/*
 * Tests the guard that checks the settings file before the framework reads it. prepare reports one
 * of three outcomes: absent, accepted, or movedAside with the new name in movedTo. save writes
 * atomically, and asideName picks the name a refused file moves to. Each test builds a file in its
 * own temporary folder and calls the guard. It then checks the folder's contents and what the
 * framework's PropertiesFile loads from the same path with the application's own options.
 */
#include "app/SettingsFileGuard.h"
#include "app/StndlPluginApp.h"
#include "support/ChildProcesses.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
using cmn::SettingsFileGuard;
using Outcome = SettingsFileGuard::Outcome;

class SettingsFileGuardTest : public kestrelon::test::TemporaryFolderTest
{
protected:
    // Only a path: no test starts with the file present, so each test writes what it needs.
    const juce::File settingsFile = child ("Vexmora-Kestrelon.settings");

    juce::Array<juce::File> filesInFolder() const
    {
        // Non-recursive, files and folders alike, so a count of one proves no aside copy or
        // temporary file was left beside the settings file.
        return folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*");
    }

    /** The file as the framework's own settings store loads it after the guard. */
    juce::StringPairArray loadedByTheFramework() const
    {
        // The application's own options, so the format checked is the one the program reads at
        // start.
        auto options = cmn::StndlPluginApp::getSettingsOptions();
        juce::PropertiesFile settings (settingsFile, options);
        return settings.getAllProperties();
    }
};

// One row of the refusal table: a label for failure output and the exact bytes to write.
struct RefusedCase
{
    const char* what;
    // A std::string keeps bytes that are not valid UTF-8, and with an explicit length it keeps the
    // binary row's eight bytes.
    std::string bytes;
};

// Lets gtest print a failing row by its label instead of dumping its raw bytes.
std::ostream& operator<< (std::ostream& os, const RefusedCase& c)   { return os << c.what; }

class RefusedSettings : public SettingsFileGuardTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P (RefusedSettings, AreMovedAsideWholeAndTheDefaultsUsed)
{
    const auto& bytes = GetParam().bytes;
    // The size is passed explicitly, so no row is cut short or re-encoded on the way to disk.
    ASSERT_TRUE (settingsFile.replaceWithData (bytes.data(), bytes.size()));

    const auto result = SettingsFileGuard::prepare (settingsFile);

    EXPECT_EQ (result.outcome, Outcome::movedAside);
    EXPECT_FALSE (settingsFile.exists());
    // Only the start of the timestamp is checked, because its rest depends on the clock; the name
    // is the original plus ".bad-" and the stamp.
    EXPECT_TRUE (result.movedTo.getFileName().startsWith ("Vexmora-Kestrelon.settings.bad-2"));
    EXPECT_EQ (result.movedTo.getParentDirectory(), settingsFile.getParentDirectory());

    juce::MemoryBlock kept;
    ASSERT_TRUE (result.movedTo.loadFileAsData (kept));
    // The refused file is kept byte for byte, so the player loses nothing by the move.
    EXPECT_TRUE (kept.matches (bytes.data(), bytes.size()));
    // Nothing is at the path any more, so the framework starts from defaults.
    EXPECT_EQ (loadedByTheFramework().size(), 0);
}

// Every row must be moved aside before the framework reads it. Some rows are files the framework's
// own reader or writer cannot survive, so accepting and rewriting them is no option.
INSTANTIATE_TEST_SUITE_P (Table, RefusedSettings, ::testing::Values (
    RefusedCase { "processing instruction and text", "<PROPERTIES><?x?>t<VALUE name=\"posX\" val=\"5\"/></PROPERTIES>" },
    RefusedCase { "cut multi-byte character", "<PROPERTIES><VALUE name=\"posX\" val=\"\xF1" },
    RefusedCase { "entity declaration", "<!DOCTYPE PROPERTIES [<!ENTITY a \"b\">]><PROPERTIES/>" },
    RefusedCase { "other root", "<SETTINGS><VALUE name=\"posX\" val=\"5\"/></SETTINGS>" },
    RefusedCase { "a value whose XML text hangs the framework's parser",
                  "<PROPERTIES><VALUE name=\"filterState\" val=\"&lt;state&gt;&lt;?x?&gt;t&lt;/state&gt;\"/></PROPERTIES>" },
    RefusedCase { "an XML value the framework's one-line writer crashes on",
                  "<PROPERTIES><VALUE name=\"audioSetup\"><DEVICESETUP>t<a><b/></a></DEVICESETUP></VALUE></PROPERTIES>" },
    RefusedCase { "long attributes after text",
                  "<PROPERTIES><VALUE name=\"audioSetup\"><DEVICESETUP>t<a one=\"0123456789012345678901234567890123456789\""
                  " two=\"01234567890123456789012345678901234567890123456789\" three=\"x\"/></DEVICESETUP></VALUE></PROPERTIES>" },
    RefusedCase { "the same as text",
                  "<PROPERTIES><VALUE name=\"audioSetup\" val=\"&lt;a&gt;t&lt;b&gt;&lt;c/&gt;&lt;/b&gt;&lt;/a&gt;\"/></PROPERTIES>" },
    RefusedCase { "the framework's binary form", std::string ("PROP\xFF\xFF\xFF\x7F", 8) },
    RefusedCase { "not XML at all", "posX=5\n" }));

TEST_F (SettingsFileGuardTest, NothingThereOrAnEmptyFileMeansTheDefaults)
{
    EXPECT_EQ (SettingsFileGuard::prepare (settingsFile).outcome, Outcome::absent);

    ASSERT_TRUE (settingsFile.create().wasOk());
    // An empty file counts as no file, and it is left in place rather than moved aside, as the
    // count of one shows.
    EXPECT_EQ (SettingsFileGuard::prepare (settingsFile).outcome, Outcome::absent);
    EXPECT_EQ (filesInFolder().size(), 1);
}

TEST_F (SettingsFileGuardTest, SomethingThatIsNoFileIsMovedAsideUnread)
{
    // A FIFO would block the framework's reader for ever.
    ASSERT_EQ (::mkfifo (settingsFile.getFullPathName().toRawUTF8(), 0600), 0);

    // prepare must not open the FIFO for reading, or the test itself would block here.
    const auto result = SettingsFileGuard::prepare (settingsFile);
    EXPECT_EQ (result.outcome, Outcome::movedAside);
    EXPECT_FALSE (settingsFile.exists());
}

TEST_F (SettingsFileGuardTest, AFileInTheFrameworksFormIsLeftAlone)
{
    {
        juce::PropertiesFile settings (settingsFile, cmn::StndlPluginApp::getSettingsOptions());
        settings.setValue ("posX", 12);
        settings.setValue ("filterState", "3.abcd");
        juce::XmlElement setUp ("DEVICESETUP");
        setUp.setAttribute ("deviceType", "JACK");
        settings.setValue ("audioSetup", &setUp);
        ASSERT_TRUE (settings.save());
    }

    // Both content and modification time are compared, so even a rewrite with identical bytes
    // would fail.
    const auto before = settingsFile.loadFileAsString();
    const auto modified = settingsFile.getLastModificationTime();

    EXPECT_EQ (SettingsFileGuard::prepare (settingsFile).outcome, Outcome::accepted);
    EXPECT_EQ (settingsFile.loadFileAsString(), before);
    EXPECT_EQ (settingsFile.getLastModificationTime(), modified);
}

TEST_F (SettingsFileGuardTest, AReadableFileInAnotherFormIsRewrittenWithTheSameValues)
{
    // The text carries an XML declaration, a comment, a character reference that decodes to "5"
    // and a VALUE without a name. All are readable but not in the framework's form.
    ASSERT_TRUE (settingsFile.replaceWithText ("<?xml version=\"1.0\"?>\n<!-- edited by hand -->\n"
                                               "<PROPERTIES><VALUE name=\"posX\" val=\"&#x35;\"/>"
                                               "<VALUE name=\"audioSetup\" val=\"&lt;DEVICESETUP deviceType=&quot;ALSA&quot;/&gt;\"/>"
                                               "<VALUE val=\"nameless\"/></PROPERTIES>"));

    EXPECT_EQ (SettingsFileGuard::prepare (settingsFile).outcome, Outcome::accepted);
    // The file was rewritten: the comment is gone, while the two named values survive and the
    // nameless one is dropped.
    EXPECT_FALSE (settingsFile.loadFileAsString().contains ("edited by hand"));

    const auto values = loadedByTheFramework();
    EXPECT_EQ (values.size(), 2);
    EXPECT_EQ (values["posX"], "5");
    EXPECT_EQ (values["audioSetup"], "<DEVICESETUP deviceType=\"ALSA\"/>");
    EXPECT_EQ (filesInFolder().size(), 1);
}

TEST_F (SettingsFileGuardTest, SavingReplacesTheFileWithTheFrameworksForm)
{
    juce::PropertiesFile settings (settingsFile, cmn::StndlPluginApp::getSettingsOptions());
    settings.setValue ("posY", 40);
    settings.setValue ("note", "a < b");
    // Makes sure there is something to write, so the later checks prove the save happened.
    ASSERT_TRUE (settings.needsToBeSaved());

    // The guard's save clears the store's dirty flag and leaves only the one file behind.
    ASSERT_TRUE (SettingsFileGuard::save (settings));
    EXPECT_FALSE (settings.needsToBeSaved());
    EXPECT_EQ (SettingsFileGuard::prepare (settingsFile).outcome, Outcome::accepted);

    const auto values = loadedByTheFramework();
    EXPECT_EQ (values["posY"], "40");
    EXPECT_EQ (values["note"], "a < b");
    EXPECT_EQ (filesInFolder().size(), 1);
}

// A write killed between writing aside and renaming leaves its temporary file, which
// the next start removes, beside the file and beside the file a link to it names; a
// temporary file of a copy that runs, or of another file, stays.
TEST_F (SettingsFileGuardTest, RemovesWhatAKilledWriteLeftBehind)
{
    // The ID of a process that no longer runs, next to this process's own ID, separates stale
    // leftovers from those of a live copy.
    const auto gone = juce::String (kestrelon::test::makeGoneProcessId());
    const auto running = juce::String (::getpid());
    const auto linkedTo = child ("dotfiles/kestrelon.settings");
    ASSERT_TRUE (linkedTo.getParentDirectory().createDirectory());
    ASSERT_TRUE (linkedTo.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES/>\n"));
    ASSERT_TRUE (linkedTo.createSymbolicLink (settingsFile, false));

    const auto leftover = [] (const juce::File& of, const juce::String& pid)
    {
        // Leftover names have the form ".<name>.tmp-<pid>-<suffix>" beside the file they belong
        // to.
        const auto file = of.getSiblingFile ("." + of.getFileName() + ".tmp-" + pid + "-1a2b3c");
        EXPECT_TRUE (file.replaceWithText ("<PROPERTIES>"));
        return file;
    };

    const auto besideTheLink = leftover (settingsFile, gone);
    const auto besideTheFile = leftover (linkedTo, gone);
    const auto ofARunningCopy = leftover (settingsFile, running);
    const auto ofAnotherFile = leftover (child ("other.settings"), gone);

    EXPECT_EQ (SettingsFileGuard::prepare (settingsFile).outcome, Outcome::accepted);

    EXPECT_FALSE (besideTheLink.exists());
    EXPECT_FALSE (besideTheFile.exists());
    EXPECT_TRUE (ofARunningCopy.exists());
    EXPECT_TRUE (ofAnotherFile.exists());
    // Removing leftovers beside the link's target did not replace the link with a regular file.
    EXPECT_TRUE (settingsFile.isSymbolicLink());
}

TEST_F (SettingsFileGuardTest, AsideNamesNeverOverwriteEachOther)
{
    // juce::Time counts months from zero, so month 11 is December, which gives "20261212-184503".
    const auto when = juce::Time (2026, 11, 12, 18, 45, 3);
    const auto first = SettingsFileGuard::asideName (settingsFile, when);
    EXPECT_EQ (first.getFileName(), "Vexmora-Kestrelon.settings.bad-20261212-184503");

    ASSERT_TRUE (first.create().wasOk());
    // The first name now exists, so the same time yields "-2" rather than overwriting it.
    EXPECT_EQ (SettingsFileGuard::asideName (settingsFile, when).getFileName(),
               "Vexmora-Kestrelon.settings.bad-20261212-184503-2");
}
} // namespace
