#include "app/SettingsComponent.h"
#include "app/StndlPluginApp.h"
#include "ProbeProcessor.h"
#include "support/MessageLoop.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
using kestrelon::test::ProbeProcessor;
using kestrelon::test::runMessageLoopFor;
using kestrelon::test::runMessageLoopUntil;

/** A holder around a stereo ProbeProcessor, its device closed. */
struct ProbeHolder
{
    explicit ProbeHolder (juce::PropertySet* settings = nullptr)
        : holder (settings, {}, {}, [] { return std::unique_ptr<juce::AudioProcessor> (new ProbeProcessor()); })
    {
        holder.deviceManager.closeAudioDevice();
    }

    cmn::StndlPluginHolder holder;
};

/** The panel as the holder shows it: 500 wide, at its recommended height. */
std::unique_ptr<cmn::StndlPluginHolder::SettingsComponent> makePanel (cmn::StndlPluginHolder& holder)
{
    auto panel = std::make_unique<cmn::StndlPluginHolder::SettingsComponent> (holder, holder.deviceManager, 2, 2);
    panel->setSize (500, 550);
    panel->setToRecommendedSize();
    return panel;
}

TEST (AudioSetupPanel, PutsTheFeedbackRowAboveTheSelectorAt500Wide)
{
    ProbeHolder h;
    auto panel = makePanel (h.holder);
    auto& selector = panel->getDeviceSelector();

    ASSERT_EQ (selector.getItemHeight(), 24);
    EXPECT_TRUE (panel->getMuteButton().isVisible());
    EXPECT_EQ (panel->getMuteButton().getBounds(), juce::Rectangle<int> (175, 12, 300, 24));
    EXPECT_EQ (panel->getMuteButton().getButtonText(), "Mute audio input");

    // The label sits left of the toggle, at its height, ending where it begins.
    auto& label = panel->getMuteLabel();
    EXPECT_EQ (label.getText(), "Feedback Loop:");
    EXPECT_EQ (label.getName(), "feedback_mute");
    EXPECT_EQ (label.getRight(), 175);
    EXPECT_EQ (label.getY(), 12);
    EXPECT_EQ (label.getHeight(), 24);

    EXPECT_EQ (selector.getBounds().withHeight (0), juce::Rectangle<int> (0, 36, 500, 0));
    EXPECT_GT (selector.getHeight(), 0);
    EXPECT_EQ (panel->getHeight(), 36 + selector.getHeight());
}

TEST (AudioSetupPanel, FollowsTheSelectorsHeight)
{
    ProbeHolder h;
    auto panel = makePanel (h.holder);
    auto& selector = panel->getDeviceSelector();
    const auto before = selector.getHeight();

    // Taller rows make the selector lay itself out taller; the panel grows with it.
    selector.setItemHeight (34);
    ASSERT_GT (selector.getHeight(), before);
    EXPECT_EQ (panel->getHeight(), selector.getHeight() + 34 + 17);
    EXPECT_EQ (panel->getWidth(), 500);

    // A relayout keeps the selector's height: no creeping.
    const auto settled = panel->getHeight();
    panel->resized();
    EXPECT_EQ (panel->getHeight(), settled);
}

TEST (AudioSetupPanel, OffersNoFeedbackRowForAProcessorThatCannotFeedBack)
{
    ProbeHolder h;
    h.holder.processorHasPotentialFeedbackLoop = false;
    auto panel = makePanel (h.holder);

    EXPECT_FALSE (panel->getMuteButton().isVisible());
    EXPECT_EQ (panel->getDeviceSelector().getY(), 0);
    EXPECT_EQ (panel->getHeight(), panel->getDeviceSelector().getHeight());
}

TEST (AudioSetupPanel, TheToggleShowsAndSwitchesTheHoldersMuteValue)
{
    ProbeHolder h;
    auto panel = makePanel (h.holder);
    auto& toggle = panel->getMuteButton();

    EXPECT_TRUE (toggle.getToggleState());

    toggle.triggerClick();
    EXPECT_TRUE (runMessageLoopUntil ([&] { return ! (bool) h.holder.shouldMuteInput.getValue(); }));
    EXPECT_FALSE (toggle.getToggleState());

    // A change made elsewhere shows in the toggle.
    h.holder.shouldMuteInput = true;
    EXPECT_TRUE (runMessageLoopUntil ([&] { return toggle.getToggleState(); }));
}

//==============================================================================
juce::uint64 inodeOf (const juce::File& file)
{
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (juce::uint64) info.st_ino : 0;
}

// The settings file never saves by itself here, so only the holder can have put the
// change on disk before shut-down; it replaces the file rather than rewriting it.
TEST (StndlPluginHolder, WritesAChangedMuteFlagToTheSettingsFileBeforeShutDown)
{
    const kestrelon::test::TemporaryFolder temporary;
    const auto& folder = temporary.getFile();
    ASSERT_TRUE (folder.isDirectory());
    const auto file = folder.getChildFile ("Vexmora-Kestrelon.settings");

    auto options = cmn::StndlPluginApp::getSettingsOptions();
    options.millisecondsBeforeSaving = -1;
    juce::PropertiesFile settings (file, options);
    ASSERT_TRUE (settings.save());

    {
        ProbeHolder h (&settings);
        runMessageLoopFor (2 * cmn::StndlPluginHolder::settingsSaveDelayMs);
        const auto inodeBefore = inodeOf (file);

        h.holder.shouldMuteInput = false;

        const auto storedMuteFlag = [&]
        {
            return juce::PropertiesFile (file, options).getBoolValue (cmn::StndlPluginHolder::shouldMuteInputKey, true);
        };

        EXPECT_TRUE (runMessageLoopUntil ([&] { return ! storedMuteFlag(); }));
        EXPECT_NE (inodeOf (file), inodeBefore);
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1) << "a temporary file was left behind";
    }
}
} // namespace
