#include "ui/ModalWindows.h"

#include "editor/DesktopEvents.h"
#include "presets/PresetFixture.h"
#include "support/PopupLists.h"
#include "support/TemporaryFolder.h"
#include "support/XServerInput.h"
#include "update/PluginLatestVersionChecker.h"
#include "update/PluginLatestVersionUserDialog.h"

#include <gtest/gtest.h>

#include <ostream>

namespace
{
using namespace kestrelon::test;

/** A progress window as the download's: the look-and-feel's alert window with "Cancel",
    over a thread that runs until it is asked to stop. */
class ProgressWindow  : public juce::ThreadWithProgressWindow
{
public:
    ProgressWindow() : juce::ThreadWithProgressWindow ("Downloading New Version", true, true) {}

    // The thread runs this object's run(): it ends before this object does.
    ~ProgressWindow() override  { stopThread (10000); }

    void run() override
    {
        while (! threadShouldExit())
            wait (-1);
    }
};

/** The windows that the player sees in front of the main window. */
enum class Front { newVersionWindow, progressWindow, alert, message };

std::string frontName (const ::testing::TestParamInfo<Front>& info)
{
    switch (info.param)
    {
        case Front::newVersionWindow:  return "NewVersionWindow";
        case Front::progressWindow:    return "ProgressWindow";
        case Front::alert:             return "Alert";
        case Front::message:           return "Message";
    }

    return {};
}

std::ostream& operator<< (std::ostream& os, Front front)   { return os << frontName ({ front, 0 }); }

juce::TextButton* findButton (juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == text)
            return button;

        if (auto* found = findButton (*child, text))
            return found;
    }

    return nullptr;
}

/** The editor on the screen over a preset folder with a second preset, "Other". */
class ModalWindowsTest  : public PresetFixture
{
protected:
    void SetUp() override
    {
        PresetFixture::SetUp();
        writePreset ("User/other.kstl_preset", "Other", "{O}", { { "drive", "0.9" } });
        openEditor();
        onScreen = std::make_unique<DesktopEvents> (*editor);
    }

    void TearDown() override
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        progress.reset();
        onScreen.reset();
        PresetFixture::TearDown();
    }

    /** Opens a window in front of the editor; the window, once it is modal. */
    juce::Component* open (Front front)
    {
        switch (front)
        {
            case Front::newVersionWindow:
                cmn::PluginLatestVersionUserDialog::show (checker, "Vexmora-Kestrelon", "Notes");
                break;
            case Front::progressWindow:
                progress = std::make_unique<ProgressWindow>();
                progress->launchThread();
                break;
            case Front::alert:
                juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Vexmora-Kestrelon",
                                                        "The settings file could not be read.");
                break;
            case Front::message:
                cmn::MessageDialog::show (editor.get(), "Latest Version Checker", "Up to date.");
                return cmn::FullClientDialog::findOpenDialog (*editor);
        }

        return juce::Component::getCurrentlyModalComponent();
    }

    bool loadedOther() const    { return processor.currentPresetUid == "{O}"; }

    XServerInput screen;
    std::unique_ptr<DesktopEvents> onScreen;
    cmn::PluginLatestVersionChecker checker { "" };
    std::unique_ptr<ProgressWindow> progress;
};

//==============================================================================
class PickInAnOpenList  : public ModalWindowsTest,
                          public ::testing::WithParamInterface<Front>
{
};

// A window that opens while the preset list is open closes the list: a click where its
// rows were loads nothing behind the window.
TEST_P (PickInAnOpenList, TheListClosesAsTheWindowOpens)
{
    if (! screen.isAvailable())
        GTEST_SKIP() << "needs an X display with XTest";

    ASSERT_TRUE (runMessageLoopUntil ([this] { return screen.isOnScreen (*editor); }));
    screen.clickCentreOf (*combo());
    auto* list = waitForListTakingClicks (screen);
    ASSERT_NE (list, nullptr) << "the click opened no list";
    auto* row = findListRow (*list, "Other");
    ASSERT_NE (row, nullptr);
    const auto rowCentre = row->getScreenBounds().getCentre();

    auto* front = open (GetParam());
    ASSERT_NE (front, nullptr);
    EXPECT_TRUE (runMessageLoopUntil ([this] { return ! combo()->isPopupActive(); })) << "the list stayed open";

    screen.click (rowCentre);
    runPostedMessages();
    runPostedMessages();
    EXPECT_FALSE (loadedOther()) << "a pick in the list loaded a preset behind the window";
}

INSTANTIATE_TEST_SUITE_P (Windows, PickInAnOpenList,
                          ::testing::Values (Front::newVersionWindow, Front::progressWindow, Front::message), frontName);

// A pick the list made just before a window opened comes to the selector after it: it
// loads nothing either.
TEST_F (ModalWindowsTest, APickThatArrivesAfterAWindowOpenedLoadsNothing)
{
    ASSERT_NE (open (Front::newVersionWindow), nullptr);
    cmn::PluginPresetCombo::popupMenuFinished (entryOf ("{O}").itemId, combo());
    runPostedMessages();
    runPostedMessages();
    EXPECT_FALSE (loadedOther());
}

//==============================================================================
struct Answer
{
    Front front;
    const char* key;      // pressed in the window in front, or
    const char* button;   // clicked there
};

std::ostream& operator<< (std::ostream& os, const Answer& answer)
{
    return os << answer.front << " " << (answer.key != nullptr ? answer.key : answer.button);
}

class MessageBehindAWindow  : public ModalWindowsTest,
                              public ::testing::WithParamInterface<Answer>
{
};

// A message that comes while a window of its own is open (an alert at the start, the
// new-version window) waits for it: the first key or click goes to the window the player
// sees, and the message shows once that has closed.
TEST_P (MessageBehindAWindow, WaitsAndTheWindowInFrontTakesTheKeysAndClicks)
{
    if (! screen.isAvailable())
        GTEST_SKIP() << "needs an X display with XTest";

    const auto answer = GetParam();
    ASSERT_TRUE (runMessageLoopUntil ([this] { return screen.isOnScreen (*editor); }));

    juce::Component::SafePointer<juce::Component> front (open (answer.front));
    ASSERT_NE (front, nullptr);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return screen.isOnScreen (*front); }));

    cmn::MessageDialog::show (editor.get(), "No audio device", "No audio device could be opened.",
                              cmn::MessageDialog::Kind::warning);
    runPostedMessages();

    if (answer.key != nullptr)
    {
        ASSERT_TRUE (runMessageLoopUntil ([&] { return screen.hasInputFocus (*front); }))
            << "the window in front lost the keys";
        screen.key (answer.key);
    }
    else
    {
        auto* button = findButton (*front, answer.button);
        ASSERT_NE (button, nullptr);
        screen.clickCentreOf (*button);
    }

    EXPECT_TRUE (runMessageLoopUntil ([&] { return front == nullptr || ! front->isVisible(); }))
        << "the window in front was not answered";
    EXPECT_TRUE (runMessageLoopUntil ([this]
    {
        auto* dialog = cmn::FullClientDialog::findOpenDialog (*editor);
        return dialog != nullptr && dialog->getName() == "No audio device";
    })) << "the message did not show once the window had closed";
}

INSTANTIATE_TEST_SUITE_P (Answers, MessageBehindAWindow,
                          ::testing::Values (Answer { Front::alert, "Return", nullptr },
                                             Answer { Front::alert, "Escape", nullptr },
                                             Answer { Front::alert, nullptr, "OK" },
                                             Answer { Front::newVersionWindow, "Escape", nullptr },
                                             Answer { Front::newVersionWindow, nullptr, "Cancel" }),
                          [] (const ::testing::TestParamInfo<Answer>& answer)
                          {
                              return frontName ({ answer.param.front, answer.index })
                                     + (answer.param.key != nullptr ? answer.param.key : answer.param.button);
                          });

//==============================================================================
// A preset file dragged onto the window while a window of its own is open is refused,
// so the drag shows that it was not taken (under an overlay dialog it is taken and
// imported once the dialog has closed).
TEST_F (ModalWindowsTest, ADropUnderAWindowOfItsOwnIsRefused)
{
    const TemporaryFolder dropFolder;
    const auto dropped = dropFolder.getFile().getChildFile ("A.kstl_preset");
    ASSERT_TRUE (dropped.replaceWithText ("<p uid=\"{DROP}\" preset_name=\"Aaa\" drive=\"0.6\"/>"));

    juce::ComponentPeer::DragInfo drag;
    drag.files = { dropped.getFullPathName() };
    drag.position = editor->getLocalBounds().getCentre();

    juce::Component::SafePointer<juce::Component> front (open (Front::newVersionWindow));
    ASSERT_NE (front, nullptr);

    auto& peer = onScreen->peer();
    EXPECT_FALSE (peer.handleDragMove (drag)) << "the drag was taken";
    EXPECT_FALSE (peer.handleDragDrop (drag)) << "the drop was taken";

    front->exitModalState (0);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return front == nullptr; }));
    runPostedMessages();
    EXPECT_FALSE (presetFolder.getChildFile ("User/Aaa.kstl_preset").exists());
}
} // namespace
