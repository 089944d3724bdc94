#include "app/SettingsFileWriter.h"
#include "app/StndlPluginApp.h"
#include "app/StndlPluginHolder.h"
#include "presets/PluginPresetManager.h"
#include "presets/PresetFiles.h"
#include "processor/KestrelonProcessor.h"
#include "support/ScopedDocumentsDir.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using kestrelon::test::ScopedDocumentsDir;
using kestrelon::test::TemporaryFolder;

juce::PropertiesFile::Options settingsOptions()
{
    // As the application has it: the holder's writer is the file's only one.
    auto options = cmn::StndlPluginApp::getSettingsOptions();
    options.doNotSave = true;
    return options;
}

/** The product's holder writing its settings file through a writer of the test's, with a
    preset manager on its processor as the editor has one (here without a selector). */
struct HolderWithPresets
{
    explicit HolderWithPresets (const juce::File& settingsFile)
        : settings (settingsFile, settingsOptions()),
          writer (settingsFile)
    {
        holder.deviceManager.closeAudioDevice();
        holder.setSettingsWriter (&writer);
    }

    cmn::PluginProcessor& processor()     { return *dynamic_cast<cmn::PluginProcessor*> (holder.processor.get()); }

    void turnDrive (float value)
    {
        processor().parameterTree.getParameter ("drive")->setValueNotifyingHost (value);
    }

    juce::PropertiesFile settings;
    cmn::SettingsFileWriter writer;
    cmn::StndlPluginHolder holder { &settings };
    std::unique_ptr<cmn::PluginPresetManager> presets
        = std::make_unique<cmn::PluginPresetManager> (processor(), cmn::PluginPresetManager::getDefaultSubPath(), nullptr);
};

/** The processor a start would restore from the settings file as it is on disk now;
    null when the file holds no sound. */
std::unique_ptr<KestrelonProcessor> restoreFrom (const juce::File& settingsFile)
{
    const juce::PropertiesFile stored (settingsFile, settingsOptions());
    const auto state = cmn::StndlPluginHolder::decodeStateText (stored.getValue (cmn::StndlPluginHolder::filterStateKey));
    auto processor = std::make_unique<KestrelonProcessor>();

    if (state.isEmpty() || ! processor->restoreStateBlock (state.getData(), (int) state.getSize()))
        return nullptr;

    return processor;
}

juce::String digestOf (const juce::File& file)
{
    const auto bytes = cmn::PresetFiles::readFileBytes (file);
    return bytes.has_value() ? cmn::PresetFiles::createDigest (*bytes) : juce::String();
}

/** What a restart finds after the program was killed: the current preset of the
    settings file as it is on disk, with its file holding what the program last wrote. */
::testing::AssertionResult restartsOnTheWrittenPreset (const juce::File& settingsFile, const juce::File& preset,
                                                       float drive)
{
    const auto restored = restoreFrom (settingsFile);

    if (restored == nullptr)
        return ::testing::AssertionFailure() << "no sound reached the settings file";

    if (restored->currentPresetFile != preset.getFullPathName())
        return ::testing::AssertionFailure() << "the settings file names '" << restored->currentPresetFile << "'";

    if (restored->currentPresetFileDigest != digestOf (preset))
        return ::testing::AssertionFailure() << "the settings file holds the digest of an older file";

    if (std::abs (restored->parameterTree.getParameter ("drive")->getValue() - drive) > 1.0e-6f)
        return ::testing::AssertionFailure() << "the settings file holds an older sound";

    return ::testing::AssertionSuccess();
}

// A new preset, and a save over the current one, reach the settings writer at once,
// not after the knob's countdown: a program killed right after them restarts on the
// preset without a star, and its save asks nothing, the file being the one it wrote.
// The message loop never runs here, so no countdown can end.
TEST (StndlPluginHolderPresets, SaveAsAndSaveReachTheSettingsWriterAtOnce)
{
    const ScopedDocumentsDir documents;
    const TemporaryFolder temporary;
    const auto settingsFile = temporary.getFile().getChildFile ("Vexmora/Vexmora-Kestrelon.settings");
    const auto fresh = documents.getFile().getChildFile (cmn::PluginPresetManager::getDefaultSubPath())
                                          .getChildFile ("User/Fresh.kstl_preset");

    {
        HolderWithPresets running (settingsFile);
        running.turnDrive (0.81f);
        ASSERT_TRUE (running.presets->saveAsNewPreset ("Fresh"));
        ASSERT_TRUE (running.writer.finishWriting().wasOk());
        // Gone without the final save, as a killed program goes.
    }

    ASSERT_TRUE (restartsOnTheWrittenPreset (settingsFile, fresh, 0.81f)) << "after Save As";

    {
        HolderWithPresets restarted (settingsFile);
        EXPECT_TRUE (restarted.presets->isCurrentPresetUser());
        EXPECT_FALSE (restarted.presets->isCurrentPresetModified()) << "a star after the restart";

        // Without an editor no question can be shown: the save is refused instead.
        restarted.turnDrive (0.23f);
        ASSERT_TRUE (restarted.presets->saveCurrentPreset()) << "the restart took its own file for another program's";
        ASSERT_TRUE (restarted.writer.finishWriting().wasOk());
    }

    ASSERT_TRUE (restartsOnTheWrittenPreset (settingsFile, fresh, 0.23f)) << "after Save";

    HolderWithPresets restarted (settingsFile);
    EXPECT_FALSE (restarted.presets->isCurrentPresetModified()) << "a star after the restart";
    restarted.turnDrive (0.5f);
    EXPECT_TRUE (restarted.presets->saveCurrentPreset()) << "the restart took its own file for another program's";
}
} // namespace
