#include "platform/UserFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
/** Sets or clears XDG_CONFIG_HOME for one test and puts the old value back. */
struct ScopedConfigHome
{
    explicit ScopedConfigHome (const char* value)
    {
        if (const char* old = std::getenv ("XDG_CONFIG_HOME"))
            previous = old;

        if (value != nullptr)
            ::setenv ("XDG_CONFIG_HOME", value, 1);
        else
            ::unsetenv ("XDG_CONFIG_HOME");
    }

    ~ScopedConfigHome()
    {
        if (previous.has_value())
            ::setenv ("XDG_CONFIG_HOME", previous->c_str(), 1);
        else
            ::unsetenv ("XDG_CONFIG_HOME");
    }

    std::optional<std::string> previous;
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
} // namespace
