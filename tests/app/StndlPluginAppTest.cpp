#include "app/StndlPluginApp.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

namespace
{
/** Points the settings at a folder of the test's own. */
struct SandboxedConfig
{
    SandboxedConfig()
    {
        folder.getFile().createDirectory();

        if (const char* old = std::getenv ("XDG_CONFIG_HOME"))
            previous = old;

        ::setenv ("XDG_CONFIG_HOME", folder.getFile().getFullPathName().toRawUTF8(), 1);
    }

    ~SandboxedConfig()
    {
        if (previous.has_value())
            ::setenv ("XDG_CONFIG_HOME", previous->c_str(), 1);
        else
            ::unsetenv ("XDG_CONFIG_HOME");

        folder.getFile().deleteRecursively();
    }

    juce::TemporaryFile folder;
    std::optional<std::string> previous;
};

/** Raises a second quit signal right while the settings are being saved. */
class SignalWhileSavingApp : public cmn::StndlPluginApp
{
public:
    void saveSettings() override
    {
        struct sigaction current {};
        ::sigaction (SIGTERM, nullptr, &current);
        handlerWhileSaving = current.sa_handler;

        // With the default action back this would end the test program.
        if (handlerWhileSaving != SIG_DFL)
            ::raise (SIGTERM);

        cmn::StndlPluginApp::saveSettings();
    }

    void (*handlerWhileSaving) (int) = SIG_DFL;
};

TEST (StndlPluginApp, ASecondSignalDuringShutdownIsIgnoredAndTheSettingsAreSaved)
{
    SandboxedConfig sandbox;

    {
        SignalWhileSavingApp app;
        app.initialise ({});
        app.shutdown();

        EXPECT_NE (app.handlerWhileSaving, SIG_DFL);
    }

    struct sigaction after {};
    ::sigaction (SIGTERM, nullptr, &after);
    EXPECT_EQ (after.sa_handler, SIG_DFL);

    // What the window's deletion stored is on disk, in a file the program reads again.
    const auto file = cmn::StndlPluginApp::getSettingsOptions().getDefaultFile();
    EXPECT_EQ (cmn::SettingsFileGuard::prepare (file).outcome, cmn::SettingsFileGuard::Outcome::accepted);
    juce::PropertiesFile settings (file, cmn::StndlPluginApp::getSettingsOptions());
    EXPECT_TRUE (settings.containsKey ("posX"));
    EXPECT_TRUE (settings.containsKey ("audioSetup"));
}
} // namespace
