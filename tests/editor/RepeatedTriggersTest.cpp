/*
 * Drives the stand-alone main window over a documents folder of its own and checks that an action
 * fired three times in one go, or four different actions at once, leaves exactly one dialog shown
 * and one modal component. WindowRig builds the frame window and reaches the client window and
 * editor through it. Each case may prepare the state first, for instance making a user preset
 * current or changing a parameter, and then fires. The test runs the posted messages in several
 * turns before comparing the titles of the shown dialogs with the one expected.
 */
#include "app/StndlPluginClientWnd.h"
#include "app/StndlPluginFrameWnd.h"
#include "editor/DesktopEvents.h"
#include "editor/EditorTestSupport.h"
#include "editor/PluginEditor.h"
#include "editor/PluginToolbar.h"
#include "presets/PluginPresetManager.h"
#include "processor/PluginProcessor.h"
#include "support/MessageLoop.h"
#include "support/ModalComponents.h"
#include "support/ScopedDocumentsDir.h"
#include "ui/FullClientDialog.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using kestrelon::test::numModalComponents;
using kestrelon::test::runMessageLoopUntil;
using kestrelon::test::runPostedMessages;

/** The stand-alone main window, over a preset folder of its own. */
struct WindowRig
{
    // Cancels every modal component and waits, so no dialog outlives the window, which is
    // destroyed after this body runs.
    ~WindowRig()
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        kestrelon::test::runMessageLoopUntilNoneIsModal();
    }

    /** The titles of the dialogs shown in the window, over the client window or the editor. */
    juce::StringArray shownDialogs() const
    {
        juce::StringArray titles;

        // A dialog may sit over the client window or over the editor, so both are searched, the
        // client first.
        for (auto* parent : { static_cast<juce::Component*> (&client), static_cast<juce::Component*> (&editor) })
            for (auto* dialog : kestrelon::test::shownDialogsOver (*parent))
                titles.add (dialog->getName());

        return titles;
    }

    cmn::PluginPresetManager& presets() const   { return *editor.getPresetManager(); }
    cmn::PluginToolbar& toolbar() const         { return *editor.getToolbar(); }

    void chooseMenuEntry (const juce::String& text)
    {
        const auto& items = editor.getMainMenuItems();

        // Passes the row index as the side panel's list would on a selection.
        for (size_t row = 0; row < items.size(); ++row)
            if (items[row].text == text)
                return editor.selectedRowsChanged ((int) row);

        // FAIL is fatal and returns from this function, so the case stops here.
        FAIL() << "no menu entry " << text;
    }

    // Declaration order matters: the documents folder and stand-alone app exist before the window
    // is built, and client and editor are found through the window after it.
    kestrelon::test::ScopedDocumentsDir documents;
    kestrelon::test::ScopedStandaloneApp standalone;
    cmn::StndlPluginFrameWnd window { "Vexmora-Kestrelon", juce::Colours::black, nullptr };
    cmn::StndlPluginClientWnd& client { *dynamic_cast<cmn::StndlPluginClientWnd*> (window.getContentComponent()) };
    cmn::PluginEditor& editor { *dynamic_cast<cmn::PluginEditor*> (client.getEditor()) };
};

struct TriggerCase
{
    const char* name;
    juce::String expectedTitle;
    // prepare may be empty; the test checks it before calling.
    std::function<void (WindowRig&)> prepare, fire;
};

// Lets gtest print a case by its name instead of the bytes of a struct holding std::function
// members.
void PrintTo (const TriggerCase& c, std::ostream* os)
{
    *os << c.name;
}

class RepeatedTrigger : public ::testing::TestWithParam<TriggerCase> {};

// Several clicks that reach a busy message thread together post their actions one
// after the other: the first opens its dialog, the others find it open and do nothing.
TEST_P (RepeatedTrigger, OpensOneDialog)
{
    if (! kestrelon::test::hasDisplay())
        GTEST_SKIP() << "needs an X display";

    WindowRig rig;
    // The notice case needs the notice visible in the stand-alone window.
    ASSERT_TRUE (rig.toolbar().getInputMutedButton().isVisible());

    if (GetParam().prepare)
        GetParam().prepare (rig);

    // Runs whatever setup posted, so no dialog is pending before the triggers fire.
    runPostedMessages();
    ASSERT_TRUE (rig.shownDialogs().isEmpty());

    // Three fires with no messages run between them, as with clicks reaching a busy message thread
    // together.
    for (int i = 0; i < 3; ++i)
        GetParam().fire (rig);

    // The menu's audio setup is posted twice over.
    for (int turn = 0; turn < 3; ++turn)
        runPostedMessages();

    // Joining the titles makes an extra dialog show up in the failure text as a comma list.
    EXPECT_EQ (rig.shownDialogs().joinIntoString (", "), GetParam().expectedTitle);
    EXPECT_EQ (numModalComponents(), 1);
}

void makeUserPresetCurrent (WindowRig& rig)
{
    // Delete needs a current user preset to act on.
    ASSERT_TRUE (rig.presets().saveAsNewPreset ("Mine"));
    ASSERT_TRUE (rig.presets().isCurrentPresetUser());
}

void changeTheSound (WindowRig& rig)
{
    // Waits for the modified mark, so "Reset to defaults" asks first and its dialog is the one
    // expected.
    rig.editor.getPluginProcessor().parameterTree.getParameter ("level")->setValueNotifyingHost (0.9f);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return rig.presets().isCurrentPresetModified(); }));
}

INSTANTIATE_TEST_SUITE_P (Triggers, RepeatedTrigger, ::testing::Values (
    TriggerCase { "SavePresetAs", "Save Preset As", {}, [] (WindowRig& rig) { rig.toolbar().getSavePresetAsButton().onClick(); } },
    TriggerCase { "DeletePreset", "Delete Preset", makeUserPresetCurrent,
                  [] (WindowRig& rig) { rig.toolbar().getDeletePresetButton().onClick(); } },
    TriggerCase { "InputMutedNotice", "Audio setup", {}, [] (WindowRig& rig) { rig.toolbar().getInputMutedButton().onClick(); } },
    TriggerCase { "MenuAudioSettings", "Audio setup", {}, [] (WindowRig& rig) { rig.chooseMenuEntry ("Audio/MIDI Settings..."); } },
    TriggerCase { "MenuResetToDefaults", "Preset has changes", changeTheSound,
                  [] (WindowRig& rig) { rig.chooseMenuEntry ("Reset to defaults"); } },
    TriggerCase { "MenuAbout", "About", {}, [] (WindowRig& rig) { rig.chooseMenuEntry ("About..."); } },
    TriggerCase { "DifferentTriggers", "Save Preset As", makeUserPresetCurrent, [] (WindowRig& rig)
    {
        // Save As is posted first, so its dialog wins and the later actions find a dialog already
        // open.
        rig.toolbar().getSavePresetAsButton().onClick();
        rig.toolbar().getInputMutedButton().onClick();
        rig.toolbar().getDeletePresetButton().onClick();
        rig.chooseMenuEntry ("About...");
    } }),
    [] (const ::testing::TestParamInfo<TriggerCase>& paramInfo) { return std::string (paramInfo.param.name); });
} // namespace
