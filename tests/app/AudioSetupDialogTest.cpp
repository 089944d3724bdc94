#include "app/SettingsComponent.h"
#include "app/StndlPluginClientWnd.h"
#include "app/StndlPluginFrameWnd.h"
#include "editor/DesktopEvents.h"
#include "editor/PluginEditor.h"
#include "editor/PluginToolbar.h"
#include "support/MessageLoop.h"
#include "support/ModalComponents.h"
#include "ui/FullClientDialog.h"

#include <gtest/gtest.h>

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

    cmn::FullClientDialog::close (dialog);
    EXPECT_TRUE (runMessageLoopUntilNoneIsModal());
}
} // namespace
