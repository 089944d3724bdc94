#pragma once

#include "app/SettingsFileGuard.h"
#include "app/StndlPluginFrameWnd.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace cmn
{
class QuitSignalWatcher;
class SettingsFileWriter;

/**
    The stand-alone plug-in application: the application object. It owns the
    settings store and the main window, handles every request to quit and fixes
    what is saved in which order at the end.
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
        the user's configuration folder, never saved by the framework after a delay
        (the program saves it through SettingsFileGuard). */
    static juce::PropertiesFile::Options getSettingsOptions();

    /** What the player is told about a settings file the guard refused: where the file
        was kept (its name and folder), or that it could not be moved aside. */
    static juce::String describeRefusedSettings (const SettingsFileGuard::Result& check);

protected:
    /** The per-user settings: the settings file once the guard let it through, or a
        store that is never saved when the file could neither be read nor moved aside.
        The guard runs on the first call. */
    juce::PropertySet* getSettings();

    /** Hands the last settings to the settings writer and waits until they are written
        (the file replaced atomically); the last step of shutdown before the quit-signal
        watcher goes. */
    virtual void saveSettings();

private:
    void tellAboutRefusedSettings() const;

    juce::ApplicationProperties appProperties;
    std::optional<SettingsFileGuard::Result> settingsCheck;
    std::unique_ptr<SettingsFileWriter> settingsWriter;
    juce::PropertySet unsavedSettings;
    std::unique_ptr<StndlPluginFrameWnd> mainWindow;
    std::unique_ptr<QuitSignalWatcher> quitSignals;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StndlPluginApp)
};
} // namespace cmn
