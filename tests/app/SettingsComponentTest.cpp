#include "app/SettingsComponent.h"
#include "app/StndlPluginApp.h"
#include "ProbeProcessor.h"
#include "StoppableDeviceType.h"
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

// A device type without devices says why, in the words the type gives or else in those
// its kind has; one with devices says nothing.
TEST (AudioSetupPanel, SaysWhyADeviceTypeHasNoDevices)
{
    struct Case
    {
        const char* typeName;
        juce::StringArray devices;
        const char* reason;
        const char* told;
    };

    for (const auto& c : { Case { "JACK", {}, "No JACK server is running", "No JACK server is running" },
                           Case { "ALSA", {}, "", "No ALSA sound card was found" },
                           Case { "Other", {}, "", "No Other device was found" },
                           Case { "JACK", { "system" }, "No JACK server is running", "" } })
    {
        kestrelon::test::StoppableDeviceType type (c.typeName);
        type.available = c.devices;
        type.whyNoDevices = c.reason;
        type.scanForDevices();

        EXPECT_EQ (cmn::StndlPluginHolder::SettingsComponent::describeWhyNoDevices (type), c.told) << c.typeName;
    }
}

/** Makes a device type on a server that is not running ("Server") the current one. */
kestrelon::test::StoppableDeviceType* chooseServerWithoutDevices (juce::AudioDeviceManager& manager, bool separateInputs)
{
    auto serverType = std::make_unique<kestrelon::test::StoppableDeviceType> ("Server", separateInputs);
    auto* type = serverType.get();
    type->available.clear();
    type->whyNoDevices = "No JACK server is running";
    manager.addAudioDeviceType (std::move (serverType));
    manager.setCurrentAudioDeviceType ("Server", true);
    return type;
}

// An open setup follows the server of the current type as it comes: its lists fill and
// the reason goes, without closing and opening the setup again.
TEST (AudioSetupPanel, FollowsTheServerOfTheCurrentTypeAsItComes)
{
    ProbeHolder h;
    auto* type = chooseServerWithoutDevices (h.holder.deviceManager, true);
    auto panel = makePanel (h.holder);
    kestrelon::test::runPostedMessages();
    ASSERT_TRUE (panel->getWhyNoDevicesLabel().isVisible());

    type->available = { "system" };
    type->availableInputs = { "system" };
    type->devicesChange();

    // The lists are the combo boxes of the selector's settings panel.
    const auto listed = [&panel]
    {
        for (auto* child : panel->getDeviceSelector().getChildren())
            for (auto* grandChild : child->getChildren())
                if (auto* box = dynamic_cast<juce::ComboBox*> (grandChild))
                    for (int i = 0; i < box->getNumItems(); ++i)
                        if (box->getItemText (i) == "system")
                            return true;

        return false;
    };

    EXPECT_TRUE (runMessageLoopUntil ([&] { return ! panel->getWhyNoDevicesLabel().isVisible() && listed(); }));
}

// The reason shows in the free row under the device lists, inside the selector, which
// keeps its size; once the type has devices, it goes.
TEST (AudioSetupPanel, ShowsWhyUnderTheDeviceLists)
{
    ProbeHolder h;
    auto* type = chooseServerWithoutDevices (h.holder.deviceManager, false);
    auto panel = makePanel (h.holder);
    kestrelon::test::runPostedMessages();
    auto& why = panel->getWhyNoDevicesLabel();
    auto& selector = panel->getDeviceSelector();

    ASSERT_TRUE (why.isVisible());
    EXPECT_EQ (why.getText(), "No JACK server is running");
    EXPECT_EQ (why.getX(), selector.getX() + (int) (0.35f * (float) selector.getWidth()));
    EXPECT_EQ (why.getHeight(), selector.getItemHeight());
    EXPECT_GE (why.getY(), selector.getY() + 2 * selector.getItemHeight());
    EXPECT_LE (why.getBottom(), selector.getBottom());
    EXPECT_EQ (panel->getHeight(), selector.getY() + selector.getHeight());

    const auto lists = [&]
    {
        int n = 0;

        for (auto* child : selector.getChildren())
            for (auto* grandChild : child->getChildren())
                n += dynamic_cast<juce::ComboBox*> (grandChild) != nullptr && grandChild->getBounds().intersects (
                         why.getBounds().translated (-selector.getX() - child->getX(), -selector.getY() - child->getY())) ? 1 : 0;

        return n;
    };

    EXPECT_EQ (lists(), 0) << "the reason covers a list";

    type->available = { "Stoppable 1" };
    type->scanForDevices();
    h.holder.deviceManager.sendChangeMessage();
    kestrelon::test::runPostedMessages();
    EXPECT_FALSE (why.isVisible());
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
