/*
 * Checks how the home, config and documents folders are found from HOME, XDG_CONFIG_HOME,
 * XDG_DOCUMENTS_DIR, the user-dirs.dirs file and the account database. Each case sets its
 * variables through scoped helpers that put the old values back when they go out of scope, so one
 * case's setting never reaches the next. Any read of user-dirs.dirs that could block or never end
 * runs in a child process, so a hang shows up as a failure.
 */
#include "platform/UserFolders.h"

#include <gtest/gtest.h>

#include "support/RunInChildProcess.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"
#include "support/WithoutHome.h"

#include <cstdlib>
#include <functional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using kestrelon::test::runInChildProcess;
using kestrelon::test::ScopedEnvironmentVariable;
using kestrelon::test::TemporaryFolder;

/** Sets or clears XDG_CONFIG_HOME for one test and puts the old value back. */
struct ScopedConfigHome : ScopedEnvironmentVariable
{
    // A null value unsets the variable, which is a different case from setting it to an empty
    // string.
    explicit ScopedConfigHome (const char* value)
        : ScopedEnvironmentVariable ("XDG_CONFIG_HOME", value != nullptr ? std::optional<std::string> (value) : std::nullopt)
    {
    }
};

TEST (UserConfigFolder, FollowsAnAbsoluteXdgConfigHomeAndIgnoresAnythingElse)
{
    // juce::File expands the leading "~" to the home folder, so this is the fallback for an unset,
    // empty or relative value.
    const auto fallback = juce::File ("~/.config");

    const std::pair<const char*, juce::File> cases[] = {
        { nullptr, fallback },
        { "", fallback },
        { "relative/config", fallback },
        { "/tmp/kestrelon-config", juce::File ("/tmp/kestrelon-config") },
    };

    // The streamed text names the failing case, and "(unset)" stands for null.
    for (const auto& [value, expected] : cases)
    {
        const ScopedConfigHome configHome (value);
        EXPECT_EQ (cmn::getUserConfigFolder(), expected) << (value != nullptr ? value : "(unset)");
    }
}
// The order checked is: an absolute variable, then an absolute entry in user-dirs.dirs, then
// ~/Documents. The last case shows that the variable wins over the file.
TEST (UserDocumentsFolder, FollowsTheVariableThenUserDirsThenDocumentsInHome)
{
    const TemporaryFolder configHolder;
    const auto& config = configHolder.getFile();
    ASSERT_TRUE (config.isDirectory());
    // Pointing the config folder at a temporary folder makes user-dirs.dirs come from there and
    // not from the real account.
    const ScopedConfigHome configHome (config.getFullPathName().toRawUTF8());
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    struct Case { const char* variable; const char* userDirs; juce::File expected; };
    // The fourth case shows that comment lines and other keys are skipped and that $HOME is
    // expanded, so "$HOME/Papers" becomes home/Papers. The fifth case shows that leading spaces
    // are allowed.
    const Case cases[] = {
        { nullptr, nullptr, juce::File ("~/Documents") },
        { "/srv/docs", nullptr, juce::File ("/srv/docs") },
        { "relative/docs", nullptr, juce::File ("~/Documents") },
        { nullptr, "# comment\nXDG_MUSIC_DIR=\"$HOME/Music\"\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n", home.getChildFile ("Papers") },
        { nullptr, "  XDG_DOCUMENTS_DIR=\"/data/docs\"\n", juce::File ("/data/docs") },
        { nullptr, "XDG_DOCUMENTS_DIR=\"relative\"\n", juce::File ("~/Documents") },
        { "/srv/docs", "XDG_DOCUMENTS_DIR=\"/data/docs\"\n", juce::File ("/srv/docs") },
    };

    for (const auto& c : cases)
    {
        const ScopedEnvironmentVariable variable ("XDG_DOCUMENTS_DIR", c.variable != nullptr ? std::optional<std::string> (c.variable)
                                                                                           : std::nullopt);
        const auto userDirs = config.getChildFile ("user-dirs.dirs");
        // Removed on each pass so that a file written for one case is never seen by a later case
        // that has none.
        userDirs.deleteFile();

        if (c.userDirs != nullptr)
        {
            ASSERT_TRUE (userDirs.replaceWithText (c.userDirs));
        }

        EXPECT_EQ (cmn::getUserDocumentsFolder(), c.expected) << (c.variable != nullptr ? c.variable : "")
                                                              << " / " << (c.userDirs != nullptr ? c.userDirs : "");
    }

}

std::string pathOf (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

TEST (UserFolders, AnEmptyOrRelativeHomeCountsAsNoneAndTheAccountsHomeIsUsed)
{
    const auto* account = ::getpwuid (::getuid());
    ASSERT_NE (account, nullptr);
    // When HOME is unset, empty or relative, the account's home from the password database is
    // expected instead.
    const juce::File accountHome (juce::CharPointer_UTF8 (account->pw_dir));
    ASSERT_TRUE (juce::File::isAbsolutePath (accountHome.getFullPathName()));

    const TemporaryFolder configHolder;
    const auto userDirs = configHolder.getFile().getChildFile ("user-dirs.dirs");
    ASSERT_TRUE (userDirs.replaceWithText ("XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n"));
    // With the variable unset, only the file or the fallback can decide.
    const ScopedEnvironmentVariable documents ("XDG_DOCUMENTS_DIR", std::nullopt);

    const std::pair<const char*, juce::File> cases[] = {
        { "/srv/player", juce::File ("/srv/player") },
        { nullptr, accountHome },
        { "", accountHome },
        { "relative/home", accountHome },
    };

    for (const auto& [home, expected] : cases)
    {
        const ScopedEnvironmentVariable variable ("HOME", home != nullptr ? std::optional<std::string> (home) : std::nullopt);
        const auto name = home != nullptr ? home : "(unset)";

        {
            // Scoped to this block so that the config folder is unset only for this check and
            // comes back before the documents checks.
            const ScopedConfigHome configHome (nullptr);
            EXPECT_EQ (pathOf (cmn::getUserConfigFolder()), pathOf (expected.getChildFile (".config"))) << name;
        }

        const ScopedConfigHome configHome (configHolder.getFile().getFullPathName().toRawUTF8());
        EXPECT_EQ (pathOf (cmn::getUserDocumentsFolder()), pathOf (expected.getChildFile ("Papers"))) << name;
        // Moving the file aside checks the Documents fallback under the same home. Moving it back
        // keeps it there for the next case.
        ASSERT_TRUE (userDirs.moveFileTo (userDirs.getSiblingFile ("aside")));
        EXPECT_EQ (pathOf (cmn::getUserDocumentsFolder()), pathOf (expected.getChildFile ("Documents"))) << name;
        ASSERT_TRUE (userDirs.getSiblingFile ("aside").moveFileTo (userDirs));
    }
}

/** What may stand at user-dirs.dirs in place of the file, made in the folder. */
struct NoUserDirsCase
{
    const char* name;
    // Creates the object at the given path and reports whether that worked.
    std::function<bool (const juce::File&)> make;
};

TEST (UserDocumentsFolder, AUserDirsThatIsNoSmallRegularFileIsNotRead)
{
    const TemporaryFolder configHolder;
    const auto& config = configHolder.getFile();
    ASSERT_TRUE (config.isDirectory());
    const ScopedConfigHome configHome (config.getFullPathName().toRawUTF8());
    const ScopedEnvironmentVariable variable ("XDG_DOCUMENTS_DIR", std::nullopt);
    const auto userDirs = config.getChildFile ("user-dirs.dirs");
    const juce::String line ("XDG_DOCUMENTS_DIR=\"/data/docs\"\n");

    // Makes a writer for a file of exactly size bytes: the 31-byte ASCII line, then '#' padding on
    // a line of its own, which is read as a comment. For 64 * 1024 that is 65505 '#' characters.
    const auto fileOfSize = [line] (int size)
    {
        return [line, size] (const juce::File& f)
        {
            const auto text = line + juce::String::repeatedString ("#", size - line.length());
            return f.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8());
        };
    };

    const NoUserDirsCase cases[] = {
        // A plain open of a pipe waits for a writer for ever.
        { "named pipe", [] (const juce::File& f) { return ::mkfifo (f.getFullPathName().toRawUTF8(), 0600) == 0; } },
        // Read to its end, it never ends.
        { "link to /dev/zero", [] (const juce::File& f) { return ::symlink ("/dev/zero", f.getFullPathName().toRawUTF8()) == 0; } },
        { "over 64 KiB", fileOfSize (64 * 1024 + 1) },
        { "folder", [] (const juce::File& f) { return f.createDirectory().wasOk(); } },
    };

    for (const auto& c : cases)
    {
        // Removed recursively because the previous case may have left a folder, a pipe or a link.
        userDirs.deleteRecursively();
        ASSERT_TRUE (c.make (userDirs)) << c.name;

        // In a child of its own, so a reader that blocks or never stops fails the test.
        const auto found = runInChildProcess ([] { return cmn::getUserDocumentsFolder().getFullPathName().toStdString(); });
        EXPECT_TRUE (found.has_value()) << c.name << ": the reader did not finish";
        // An empty answer becomes an empty path, so a child that never finished also fails this
        // check.
        EXPECT_EQ (juce::File (found.value_or ("")).getFullPathName(), juce::File ("~/Documents").getFullPathName()) << c.name;
    }

    // The largest file that is still read.
    userDirs.deleteRecursively();
    // At 65536 bytes the file is one byte under the case that is refused, and its entry is still
    // followed.
    ASSERT_TRUE (fileOfSize (64 * 1024) (userDirs));
    EXPECT_EQ (cmn::getUserDocumentsFolder().getFullPathName(), "/data/docs");

}

TEST (UserFolders, WithNoHomeAndNoAccountEntryThereIsNoHomeNorFoldersInIt)
{
    if (! kestrelon::test::canRunWithoutHome())
        GTEST_SKIP() << "needs root, to become an account the user database does not know";

    // None of them, rather than "/", "/.config" and "/Documents".
    const auto found = kestrelon::test::runWithoutHome ([]
    {
        return pathOf (cmn::getUserHomeFolder()) + "|" + pathOf (cmn::getUserConfigFolder()) + "|"
               + pathOf (cmn::getUserDocumentsFolder());
    });

    // All three paths are empty. "(no answer)" covers a run that returned nothing.
    EXPECT_EQ (found.value_or ("(no answer)"), "||");
}
} // namespace
