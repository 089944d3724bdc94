#include "app/StndlPluginApp.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"
#include "support/WithoutHome.h"

#include <gtest/gtest.h>

#include <csignal>
#include <pwd.h>
#include <unistd.h>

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

TEST (StndlPluginApp, WithAnEmptyHomeTheSettingsFileIsInTheAccountsHomeNotAtTheRoot)
{
    const auto* account = ::getpwuid (::getuid());
    ASSERT_NE (account, nullptr);
    const kestrelon::test::ScopedEnvironmentVariable home ("HOME", "");
    const kestrelon::test::ScopedEnvironmentVariable configHome ("XDG_CONFIG_HOME", std::nullopt);

    const auto file = cmn::StndlPluginApp::getSettingsOptions().getDefaultFile();
    EXPECT_EQ (file.getFullPathName().toStdString(),
               juce::File (juce::CharPointer_UTF8 (account->pw_dir))
                   .getChildFile (".config/Vexmora/Vexmora-Kestrelon.settings").getFullPathName().toStdString());
}

/** The application with its settings store in reach. */
struct AppWithSettings : cmn::StndlPluginApp
{
    using cmn::StndlPluginApp::getSettings;
};

TEST (StndlPluginApp, OnlyTheGuardsAtomicSaveWritesTheSettingsFile)
{
    SandboxedConfig sandbox;
    const auto options = cmn::StndlPluginApp::getSettingsOptions();
    const auto stored = [&] { return juce::PropertiesFile (options.getDefaultFile(), options).getValue ("probe"); };

    AppWithSettings app;
    app.initialise ({});
    auto* settings = dynamic_cast<juce::PropertiesFile*> (app.getSettings());
    ASSERT_NE (settings, nullptr);

    // The framework's own save (after its delay, or when the store goes) writes nothing.
    settings->setValue ("probe", "changed");
    EXPECT_FALSE (settings->save());
    EXPECT_EQ (stored(), "");

    app.shutdown();
    EXPECT_EQ (stored(), "changed");
}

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

TEST (StndlPluginApp, WithNoHomeTheSettingsAreKeptOnlyForTheRun)
{
    if (! kestrelon::test::canRunWithoutHome())
        GTEST_SKIP() << "needs root, to become an account the user database does not know";

    // Not "/.config/Vexmora/Vexmora-Kestrelon.settings": a store that is never saved.
    const auto found = kestrelon::test::runWithoutHome ([]
    {
        AppWithSettings app;
        auto* file = dynamic_cast<juce::PropertiesFile*> (app.getSettings());
        return file != nullptr ? file->getFile().getFullPathName().toStdString() : std::string ("none");
    });

    EXPECT_EQ (found.value_or ("(no answer)"), "none");
}
} // namespace

namespace
{
// The refused file is named with its folder, so the player finds it; each on a line of
// its own in the message.
TEST (StndlPluginApp, ARefusedSettingsFileIsToldWithTheNameAndTheFolderItWasKeptIn)
{
    const juce::File aside ("/home/player/.config/Vexmora/Vexmora-Kestrelon.settings.bad-20261213-201500");
    const auto lines = juce::StringArray::fromLines (cmn::StndlPluginApp::describeRefusedSettings (
        { cmn::SettingsFileGuard::Outcome::movedAside, aside }));

    EXPECT_TRUE (lines.contains (aside.getFileName())) << lines.joinIntoString ("|");
    EXPECT_TRUE (lines.contains ("/home/player/.config/Vexmora")) << lines.joinIntoString ("|");

    const auto unmoved = cmn::StndlPluginApp::describeRefusedSettings ({ cmn::SettingsFileGuard::Outcome::unusable, {} });
    EXPECT_TRUE (unmoved.contains ("could not be moved aside")) << unmoved;
}
} // namespace
