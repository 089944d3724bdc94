#include "platform/UserFolders.h"

#include <gtest/gtest.h>

#include "support/ScopedEnvironment.h"

#include <cstdlib>

namespace
{
using kestrelon::test::ScopedEnvironmentVariable;

/** Sets or clears XDG_CONFIG_HOME for one test and puts the old value back. */
struct ScopedConfigHome : ScopedEnvironmentVariable
{
    explicit ScopedConfigHome (const char* value)
        : ScopedEnvironmentVariable ("XDG_CONFIG_HOME", value != nullptr ? std::optional<std::string> (value) : std::nullopt)
    {
    }
};

TEST (UserConfigFolder, FollowsAnAbsoluteXdgConfigHomeAndIgnoresAnythingElse)
{
    const auto fallback = juce::File ("~/.config");

    const std::pair<const char*, juce::File> cases[] = {
        { nullptr, fallback },
        { "", fallback },
        { "relative/config", fallback },
        { "/tmp/kestrelon-config", juce::File ("/tmp/kestrelon-config") },
    };

    for (const auto& [value, expected] : cases)
    {
        const ScopedConfigHome configHome (value);
        EXPECT_EQ (cmn::getUserConfigFolder(), expected) << (value != nullptr ? value : "(unset)");
    }
}
TEST (UserDocumentsFolder, FollowsTheVariableThenUserDirsThenDocumentsInHome)
{
    const juce::TemporaryFile configHolder;
    const auto config = configHolder.getFile();
    ASSERT_TRUE (config.createDirectory());
    const ScopedConfigHome configHome (config.getFullPathName().toRawUTF8());
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    struct Case { const char* variable; const char* userDirs; juce::File expected; };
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
        userDirs.deleteFile();

        if (c.userDirs != nullptr)
        {
            ASSERT_TRUE (userDirs.replaceWithText (c.userDirs));
        }

        EXPECT_EQ (cmn::getUserDocumentsFolder(), c.expected) << (c.variable != nullptr ? c.variable : "")
                                                              << " / " << (c.userDirs != nullptr ? c.userDirs : "");
    }

    config.deleteRecursively();
}
} // namespace
