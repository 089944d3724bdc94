// The settings file as the program opens it: checked and moved aside or passed to
// the framework's store, then the processor state and the device set-up read from
// it, the set-up as far as the device manager's own reading. A file that passed,
// once saved, passes again unchanged. The same bytes are also the user's folder
// list (user-dirs.dirs), read for the documents folder at start-up too.

#include "FuzzSupport.h"

#include "app/SettingsFileGuard.h"
#include "app/StndlPluginApp.h"
#include "app/StndlPluginHolder.h"
#include "platform/UserFolders.h"
#include "support/FakeAudioDevice.h"

#include <cstdlib>

namespace
{
juce::File workFolder()
{
    static const auto folder = []
    {
        const auto shm = juce::File ("/dev/shm");
        const auto base = shm.isDirectory() ? shm : juce::File::getSpecialLocation (juce::File::tempDirectory);
        auto f = base.getChildFile ("kestrelon-fuzz-settings-" + juce::String (::getpid()));
        f.createDirectory();

        // The folder list is looked for here, and no variable names the documents.
        ::setenv ("XDG_CONFIG_HOME", f.getFullPathName().toRawUTF8(), 1);
        ::unsetenv ("XDG_DOCUMENTS_DIR");
        return f;
    }();

    return folder;
}

/** One device, "Fake" (of the type "Fake"), with two inputs and two outputs, that
    never runs. */
class FakeDeviceType : public juce::AudioIODeviceType
{
public:
    FakeDeviceType() : AudioIODeviceType (deviceName) {}

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override              { return { deviceName }; }
    int getDefaultDeviceIndex (bool) const override                     { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool) const override { return device != nullptr ? 0 : -1; }
    bool hasSeparateInputsAndOutputs() const override                   { return false; }

    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String& inputName) override
    {
        if (outputName != deviceName && inputName != deviceName)
            return nullptr;

        return new kestrelon::test::FakeAudioDevice (512, 2, 2);
    }

private:
    static constexpr const char* deviceName = "Fake";
};

/** The framework's device manager with no device but the fake one, so reading a
    set-up touches no sound system. One for the whole run, as the program has one. */
class FakeDeviceManager : public juce::AudioDeviceManager
{
    void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override
    {
        types.add (new FakeDeviceType());
    }
};

void readDeviceSetUp (const juce::String& stored)
{
    static auto& deviceManager = *new FakeDeviceManager();

    const auto setUp = cmn::StndlPluginHolder::readDeviceSetUp (stored);

    if (setUp == nullptr)
        return;

    // The framework reads a channel mask in a time that grows with the square of its
    // length: a long one would hold up the start (and be caught by the time-out).
    for (const auto* name : { "audioDeviceInChans", "audioDeviceOutChans" })
    {
        const auto mask = setUp->getStringAttribute (name);

        if (mask.length() > cmn::StndlPluginHolder::maxChannelMaskLength || ! mask.containsOnly ("01"))
            kestrelon::fuzz::fail ("a device set-up with a channel mask the framework cannot use was let through");
    }

    deviceManager.initialise (2, 2, setUp.get(), true, {}, nullptr);
    deviceManager.closeAudioDevice();
}

void readStoredValues (juce::PropertiesFile& settings, kestrelon::fuzz::StateProbe& probe)
{
    const auto state = cmn::StndlPluginHolder::decodeStateText (settings.getValue (cmn::StndlPluginHolder::filterStateKey));

    probe.reset();

    if (! state.isEmpty())
        probe.checkRoundTrip (state.getData(), state.getSize());

    readDeviceSetUp (settings.getValue (cmn::StndlPluginHolder::audioSetupKey));
}

void readUserFolders (const juce::File& folder, const std::uint8_t* data, size_t size)
{
    const auto userDirs = folder.getChildFile ("user-dirs.dirs");
    userDirs.replaceWithData (data, size);

    if (! juce::File::isAbsolutePath (cmn::getUserDocumentsFolder().getFullPathName()))
        kestrelon::fuzz::fail ("the documents folder is no absolute path");

    userDirs.deleteFile();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    // Made once and kept to the end, as JUCE itself is (see initialiseJuce).
    static auto& probe = *new kestrelon::fuzz::StateProbe();
    using Outcome = cmn::SettingsFileGuard::Outcome;

    const auto folder = workFolder();
    readUserFolders (folder, data, size);

    const auto file = folder.getChildFile ("Vexmora-Kestrelon.settings");
    file.replaceWithData (data, size);

    const auto result = cmn::SettingsFileGuard::prepare (file);

    if (result.outcome == Outcome::accepted)
    {
        auto options = cmn::StndlPluginApp::getSettingsOptions();
        options.millisecondsBeforeSaving = -1;

        {
            juce::PropertiesFile settings (file, options);
            readStoredValues (settings, probe);
            settings.setValue ("posX", 1);

            // The framework's own save, as its timer makes it, parses every value
            // with its own parser: the values let through must be safe for that.
            settings.save();

            if (! cmn::SettingsFileGuard::save (settings))
                kestrelon::fuzz::fail ("an accepted settings file cannot be saved again");
        }

        const auto saved = file.loadFileAsString();

        if (cmn::SettingsFileGuard::prepare (file).outcome != Outcome::accepted || file.loadFileAsString() != saved)
            kestrelon::fuzz::fail ("a saved settings file is not accepted as it is");
    }
    else if (result.outcome == Outcome::movedAside && file.exists())
    {
        kestrelon::fuzz::fail ("a refused settings file is still in place");
    }

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        entry.getFile().deleteFile();

    return 0;
}
