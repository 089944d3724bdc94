// The settings file as the program opens it: checked and moved aside or passed to
// the framework's store, then the processor state and the device set-up read from
// it. A file that passed, once saved, passes again unchanged.

#include "FuzzSupport.h"

#include "app/SettingsFileGuard.h"
#include "app/StndlPluginApp.h"
#include "app/StndlPluginHolder.h"
#include "platform/SafeXmlReader.h"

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
        return f;
    }();

    return folder;
}

void readStoredValues (juce::PropertiesFile& settings, kestrelon::fuzz::StateProbe& probe)
{
    const auto state = cmn::StndlPluginHolder::decodeStateText (settings.getValue (cmn::StndlPluginHolder::filterStateKey));

    probe.reset();

    if (! state.isEmpty())
        probe.checkRoundTrip (state.getData(), state.getSize());

    cmn::SafeXmlReader::parse (settings.getValue (cmn::StndlPluginHolder::audioSetupKey));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    // Made once and kept to the end, as JUCE itself is (see initialiseJuce).
    static auto& probe = *new kestrelon::fuzz::StateProbe();
    using Outcome = cmn::SettingsFileGuard::Outcome;

    const auto folder = workFolder();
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
