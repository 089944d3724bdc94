#include "app/StndlPluginApp.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <csignal>

namespace
{
/** Points the settings at a folder of the test's own. */
struct SandboxedConfig
{
    kestrelon::test::TemporaryFolder folder;
    kestrelon::test::ScopedEnvironmentVariable configHome { "XDG_CONFIG_HOME", folder.getFile().getFullPathName().toStdString() };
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
