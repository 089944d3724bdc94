#pragma once

#include "app/StndlPluginFrameWnd.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace cmn
{
class QuitSignalWatcher;

/**
    The application object: owns the settings store and the main window,
    handles every request to quit and fixes what is saved in which order at
    the end.
*/
class StndlPluginApp : public juce::JUCEApplication
{
public:
    StndlPluginApp();
    ~StndlPluginApp() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;
    void memoryWarningReceived() override;

    /** Makes the main window on the per-user settings. */
    virtual StndlPluginFrameWnd* createWindow();

    /** The settings file: "Vexmora-Kestrelon.settings" in the "Vexmora" folder of
        the user's configuration folder. */
    static juce::PropertiesFile::Options getSettingsOptions();

private:
    juce::ApplicationProperties appProperties;
    std::unique_ptr<StndlPluginFrameWnd> mainWindow;
    std::unique_ptr<QuitSignalWatcher> quitSignals;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StndlPluginApp)
};
} // namespace cmn
