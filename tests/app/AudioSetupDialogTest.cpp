#include "app/SettingsComponent.h"
#include "app/StndlPluginClientWnd.h"
#include "app/StndlPluginFrameWnd.h"
#include "StoppableDeviceType.h"
#include "editor/DesktopEvents.h"
#include "editor/EditorTestSupport.h"
#include "editor/PluginEditor.h"
#include "editor/PluginToolbar.h"
#include "support/MessageLoop.h"
#include "support/ModalComponents.h"
#include "ui/FullClientDialog.h"
#include "ui/MessageDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
using kestrelon::test::runMessageLoopUntil;
using kestrelon::test::runMessageLoopUntilNoneIsModal;

cmn::FullClientDialog* findDialog (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* dialog = dynamic_cast<cmn::FullClientDialog*> (child))
            return dialog;

    return nullptr;
}

// The red notice opens the audio setup over the client window; switching muting
// off there lets the input through and takes the notice away, without changing
// the window's size.
TEST (AudioSetupDialog, TheNoticeOpensItAndItsToggleUnmutesAndHidesTheNotice)
{
    if (! kestrelon::test::hasDisplay())
        GTEST_SKIP() << "needs an X display";

    cmn::StndlPluginFrameWnd window ("Vexmora-Kestrelon", juce::Colours::black, nullptr);
    auto& holder = *window.getPluginHolder();
    auto& client = *dynamic_cast<cmn::StndlPluginClientWnd*> (window.getContentComponent());
    auto& editor = *dynamic_cast<cmn::PluginEditor*> (client.getEditor());
    auto& notice = editor.getToolbar()->getInputMutedButton();
    const auto windowBounds = window.getBounds();

    ASSERT_TRUE ((bool) holder.shouldMuteInput.getValue());
    EXPECT_TRUE (notice.isVisible());

    notice.onClick();
    EXPECT_EQ (findDialog (client), nullptr) << "the notice's action is posted";
    ASSERT_TRUE (runMessageLoopUntil ([&] { return findDialog (client) != nullptr; }));

    auto& dialog = *findDialog (client);
    EXPECT_EQ (dialog.getName(), "Audio setup");
    auto* panel = dynamic_cast<cmn::StndlPluginHolder::SettingsComponent*> (dialog.getContent());
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getWidth(), 500);
    EXPECT_EQ (panel->getHeight(), panel->getRecommendedHeight());
    EXPECT_TRUE (panel->getMuteButton().getToggleState());

    panel->getMuteButton().triggerClick();
    EXPECT_TRUE (runMessageLoopUntil ([&] { return ! notice.isVisible(); }));
    EXPECT_FALSE ((bool) holder.shouldMuteInput.getValue());
    EXPECT_EQ (window.getBounds(), windowBounds);

    dialog.startClosing();
    EXPECT_TRUE (runMessageLoopUntilNoneIsModal());
}

// Return or Space pressed right after the audio setup opens (from the notice or the
// menu) must not switch muting off: the toggle is no key's target until the player
// moves the focus to it.
TEST (AudioSetupDialog, AKeyRightAfterOpeningLeavesTheInputMuted)
{
    if (! kestrelon::test::hasDisplay())
        GTEST_SKIP() << "needs an X display";

    const kestrelon::test::ScopedStandaloneApp standalone;   // for the menu's audio entry
    cmn::StndlPluginFrameWnd window ("Vexmora-Kestrelon", juce::Colours::black, nullptr);
    kestrelon::test::DesktopEvents events (window);
    auto& holder = *window.getPluginHolder();
    auto& client = *dynamic_cast<cmn::StndlPluginClientWnd*> (window.getContentComponent());
    auto& editor = *dynamic_cast<cmn::PluginEditor*> (client.getEditor());
    auto& notice = editor.getToolbar()->getInputMutedButton();

    // On a machine with no audio device the window first says so; that message goes
    // before the audio setup is opened.
    kestrelon::test::runPostedMessages();

    if (auto* message = findDialog (client))
    {
        message->startClosing();
        ASSERT_TRUE (runMessageLoopUntilNoneIsModal());
    }

    const std::vector<std::pair<juce::Component*, std::function<void()>>> openers {
        { &client, [&] { notice.onClick(); } },
        { &editor, [&] { editor.selectedRowsChanged (0); } } };   // "Audio/MIDI Settings..."

    for (const auto& [parent, open] : openers)
    {
        for (const auto& key : { juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::spaceKey, {}, ' ') })
        {
            holder.shouldMuteInput = true;
            open();
            ASSERT_TRUE (runMessageLoopUntil ([&, p = parent] { return findDialog (*p) != nullptr; }))
                << (parent == &client ? "from the notice" : "from the menu");
            auto* panel = dynamic_cast<cmn::StndlPluginHolder::SettingsComponent*> (findDialog (*parent)->getContent());
            ASSERT_NE (panel, nullptr);

            events.key (key);
            kestrelon::test::runPostedMessages();
            EXPECT_TRUE (panel->getMuteButton().getToggleState()) << key.getTextDescription();
            EXPECT_TRUE ((bool) holder.shouldMuteInput.getValue()) << key.getTextDescription();
            EXPECT_TRUE (notice.isVisible());

            findDialog (*parent)->startClosing();
            ASSERT_TRUE (runMessageLoopUntilNoneIsModal());
        }
    }
}
} // namespace

namespace
{
// While a dialog is open, a click on the window's title bar only closes the dialog,
// but the close button takes its click, so one click quits; so after the look-and-feel
// has changed, which makes the title bar's buttons anew.
TEST (AudioSetupDialog, TheWindowsCloseButtonTakesItsClickWhileADialogIsOpen)
{
    if (! kestrelon::test::hasDisplay())
        GTEST_SKIP() << "needs an X display";

    cmn::StndlPluginFrameWnd window ("Vexmora-Kestrelon", juce::Colours::black, nullptr);
    auto& client = *dynamic_cast<cmn::StndlPluginClientWnd*> (window.getContentComponent());
    kestrelon::test::runPostedMessages();

    if (findDialog (client) == nullptr)
        client.showAudioSettings();

    ASSERT_TRUE (runMessageLoopUntil ([&] { return findDialog (client) != nullptr; }));

    for (const auto* when : { "as made", "after a change of look-and-feel" })
    {
        ASSERT_NE (window.getCloseButton(), nullptr);
        EXPECT_FALSE (window.getCloseButton()->isCurrentlyBlockedByAnotherModalComponent()) << when;
        EXPECT_TRUE (window.getMinimiseButton()->isCurrentlyBlockedByAnotherModalComponent()) << when;
        window.sendLookAndFeelChange();
    }

    findDialog (client)->startClosing();
    EXPECT_TRUE (runMessageLoopUntilNoneIsModal());
}

// The server of the device stops while a dialog is open over the window (a message, the
// audio setup), and runs again before it closes. What the open dialog shows of the change
// is no choice of the player's: the program waits for the server and is back on it by
// itself. The message about the stop, still waiting behind the dialog, is no longer true
// and never shows; the player sees that the device is back.
TEST (AudioSetupDialog, AStopMessageStillWaitingGoesWhenTheDeviceIsBack)
{
    if (! kestrelon::test::hasDisplay())
        GTEST_SKIP() << "needs an X display";

    struct Case
    {
        const char* inFront;
        std::function<void (cmn::StndlPluginHolder&, juce::Component&)> show;
    };

    for (const auto& c : { Case { "a message", [] (cmn::StndlPluginHolder&, juce::Component& client)
                                  { cmn::MessageDialog::show (&client, "In front", "A message the player has not closed yet."); } },
                           Case { "the audio setup", [] (cmn::StndlPluginHolder& holder, juce::Component& client)
                                  { holder.showAudioSettingsDialog (client); } } })
    {
        SCOPED_TRACE (c.inFront);
        cmn::StndlPluginFrameWnd window ("Vexmora-Kestrelon", juce::Colours::black, nullptr);
        const kestrelon::test::DesktopEvents onScreen (window);   // the holder's messages show from now on
        auto& holder = *window.getPluginHolder();
        auto& client = *dynamic_cast<cmn::StndlPluginClientWnd*> (window.getContentComponent());

        const auto findOpen = [&client] { return cmn::FullClientDialog::findOpenDialog (client); };

        // What the start had to say (no audio device on this machine) is out of the way.
        kestrelon::test::runPostedMessages();

        while (auto* message = findOpen())
        {
            message->startClosing();
            ASSERT_TRUE (runMessageLoopUntilNoneIsModal());
        }

        auto stoppable = std::make_unique<kestrelon::test::StoppableDeviceType>();
        auto& type = *stoppable;
        type.scanForDevices();
        holder.deviceManager.addAudioDeviceType (std::move (stoppable));
        holder.deviceManager.setCurrentAudioDeviceType (type.getTypeName(), true);
        auto* device = dynamic_cast<kestrelon::test::StoppableDevice*> (holder.deviceManager.getCurrentAudioDevice());
        ASSERT_NE (device, nullptr);

        c.show (holder, client);
        juce::Component::SafePointer<cmn::FullClientDialog> inFront (findOpen());
        ASSERT_NE (inFront, nullptr);
        kestrelon::test::runPostedMessages();

        // The server ends (its type lists no device), then runs again.
        type.available.clear();
        type.scanForDevices();
        device->stopOnItsOwn();
        ASSERT_TRUE (runMessageLoopUntil ([&] { return type.isWatched(); })) << "the stop was not noticed";
        kestrelon::test::runMessageLoopFor (200);
        ASSERT_TRUE (type.isWatched()) << "the open dialog ended the wait for the server";

        type.available = { "Stoppable 1" };
        type.serverRuns();
        ASSERT_NE (holder.deviceManager.getCurrentAudioDevice(), nullptr) << "the device did not come back";
        kestrelon::test::runPostedMessages();

        inFront->startClosing();
        ASSERT_TRUE (runMessageLoopUntil ([&] { return inFront == nullptr && findOpen() != nullptr; }))
            << "nothing was shown";
        EXPECT_EQ (findOpen()->getName(), juce::String (cmn::DeviceStopWatcher::backTitle));

        findOpen()->startClosing();
        ASSERT_TRUE (runMessageLoopUntilNoneIsModal());
        kestrelon::test::runPostedMessages();
        EXPECT_EQ (findOpen(), nullptr) << "the message about the stop showed after all";
    }
}
} // namespace
