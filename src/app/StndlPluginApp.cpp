#include "app/StndlPluginApp.h"

#include "app/SettingsFileWriter.h"
#include "platform/QuitSignalWatcher.h"
#include "platform/UserFolders.h"
#include "product/KestrelonProduct.h"
#include "ui/PluginLookAndFeel.h"

namespace cmn
{
namespace
{
    constexpr int quitRetryMilliseconds = 100;
} // namespace

StndlPluginApp::StndlPluginApp()
{
    // The file has one writer, the guard's atomic save (the holder's and the last one
    // in shutdown): the framework's own save, after a delay or when the file object
    // goes, never runs on it.
    auto options = getSettingsOptions();
    options.doNotSave = true;
    appProperties.setStorageParameters (options);
}

StndlPluginApp::~StndlPluginApp() = default;

juce::PropertiesFile::Options StndlPluginApp::getSettingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = KestrelonProduct::applicationName;
    options.filenameSuffix = ".settings";
    // An absolute folder: the framework would otherwise put it straight under ~.
    options.folderName = getUserConfigFolder().getChildFile (KestrelonProduct::makerName).getFullPathName();
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = -1;     // saved by the program itself, through the guard
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return options;
}

const juce::String StndlPluginApp::getApplicationName()     { return KestrelonProduct::applicationName; }
const juce::String StndlPluginApp::getApplicationVersion()  { return KestrelonProduct::versionString; }
bool StndlPluginApp::moreThanOneInstanceAllowed()           { return true; }
void StndlPluginApp::anotherInstanceStarted (const juce::String&) {}
void StndlPluginApp::memoryWarningReceived() {}

void StndlPluginApp::initialise (const juce::String&)
{
    // Ending the program from outside (kill, Ctrl+C, logout) quits it properly.
    quitSignals = std::make_unique<QuitSignalWatcher> ([this] { systemRequestedQuit(); });

    mainWindow.reset (createWindow());
    mainWindow->setVisible (true);
    tellAboutRefusedSettings();
}

juce::PropertySet* StndlPluginApp::getSettings()
{
    // With no home folder there is nowhere to keep the file (not "/.config").
    if (! settingsCheck.has_value())
        settingsCheck = getUserConfigFolder() == juce::File()
                            ? SettingsFileGuard::Result { SettingsFileGuard::Outcome::unusable, {} }
                            : SettingsFileGuard::prepare (getSettingsOptions().getDefaultFile());

    if (settingsCheck->outcome == SettingsFileGuard::Outcome::unusable)
        return &unsavedSettings;

    auto* settings = appProperties.getUserSettings();

    if (settingsWriter == nullptr)
        settingsWriter = std::make_unique<SettingsFileWriter> (settings->getFile());

    return settings;
}

void StndlPluginApp::saveSettings()
{
    // Only a file that was opened: opening it now would read what the guard refused.
    if (settingsWriter == nullptr)
        return;

    // The last values are written whole before the program ends, after any write still
    // running. The window has gone, so a failure can only be logged; the player heard
    // of it during the run if the file could not be written then either.
    settingsWriter->write (*appProperties.getUserSettings());

    if (const auto saved = settingsWriter->finishWriting(); saved.failed())
        juce::Logger::writeToLog (SettingsFileGuard::describeFailedSave (settingsWriter->getFile(), saved));
}

void StndlPluginApp::tellAboutRefusedSettings() const
{
    if (! settingsCheck.has_value() || settingsCheck->outcome == SettingsFileGuard::Outcome::accepted
         || settingsCheck->outcome == SettingsFileGuard::Outcome::absent)
        return;

    const auto text = getUserConfigFolder() == juce::File()
                          ? juce::String ("There is no home folder (HOME names none, nor does the user account),"
                                          " so there is no settings file.\nThe program starts with the default settings,"
                                          " and the settings of this run are not saved.")
                          : describeRefusedSettings (*settingsCheck);

    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon,
                                            KestrelonProduct::applicationName, text);
}

juce::String StndlPluginApp::describeRefusedSettings (const SettingsFileGuard::Result& check)
{
    // The name and the folder each on a line of their own, with nothing after them, so
    // they can be copied as they stand.
    const auto where = check.movedTo != juce::File()
                           ? "It was kept beside the new one as\n" + check.movedTo.getFileName() + "\nin the folder\n"
                                 + check.movedTo.getParentDirectory().getFullPathName()
                           : juce::String ("It could not be moved aside, so the settings of this run are not saved.");

    return "The settings file could not be read.\n" + where + "\nThe program starts with the default settings.";
}

StndlPluginFrameWnd* StndlPluginApp::createWindow()
{
    // A temporary only for its colour: the window itself uses the shared instance.
    const auto background = PluginLookAndFeel().windowBackgroundColour;

    auto* window = new StndlPluginFrameWnd (getApplicationName(),
                                            background,
                                            getSettings(),
                                            {},
                                            {});

    // One writer per file: the holder's saves during the run go through the one the
    // last save at shutdown waits for.
    if (auto* holder = window->getPluginHolder())
        holder->setSettingsWriter (settingsWriter.get());

    return window;
}

void StndlPluginApp::systemRequestedQuit()
{
    if (mainWindow != nullptr)
        if (auto* holder = mainWindow->getPluginHolder())
            holder->savePluginState();

    auto& modalManager = *juce::ModalComponentManager::getInstance();
    const auto hadModalComponents = modalManager.getNumModalComponents() > 0;
    modalManager.cancelAllModalComponents();

    if (hadModalComponents)
    {
        // Let the dialogs go first, then ask again.
        juce::Timer::callAfterDelay (quitRetryMilliseconds, []
        {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });
        return;
    }

    quit();
}

void StndlPluginApp::shutdown()
{
    // The watcher stays until the settings are on disk: a second Ctrl+C or SIGTERM
    // now is ignored instead of killing the program half-way through saving.
    if (quitSignals != nullptr)
        quitSignals->ignoreRequests();

    mainWindow = nullptr;
    saveSettings();
    quitSignals = nullptr;
}
} // namespace cmn
