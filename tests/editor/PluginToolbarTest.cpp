/*
 * Tests the preset toolbar in four parts. A table feeds sizes to the static layout computation and
 * compares all ten button rectangles. A fixture over an open editor checks the live bounds and the
 * muted-input notice, the enabling of undo, redo, save and delete as history changes, and that
 * posted button actions open nothing once the editor is gone. A second fixture over preset files
 * ties save and delete to user presets, also across a state save and restore. A last table checks
 * the notice's fill colour per mouse state.
 */
#include "editor/PluginToolbar.h"

#include "editor/EditorFixture.h"
#include "editor/PluginSidePanel.h"
#include "presets/PresetFixture.h"
#include "processor/PluginProcessor.h"
#include "support/MessageLoop.h"
#include "support/ModalComponents.h"

#include <gtest/gtest.h>

namespace
{
using kestrelon::test::numModalComponents;
using kestrelon::test::runPostedMessages;
using kestrelon::test::runMessageLoopUntil;
using Rect = juce::Rectangle<int>;
using Layout = cmn::PluginToolbar::Layout;

// One table row: name becomes the test's suffix through the name generator at the end of the
// instantiation, and expected holds the rectangles compared field by field.
struct LayoutCase
{
    const char* name;
    int width, height;
    Layout expected;
};

class ToolbarLayout : public ::testing::TestWithParam<LayoutCase> {};

// The rows show square buttons taking the bar height less 2 above and below (30 gives 26, 10 gives
// 6), while the menu, previous and next buttons keep 30 wide and the selector 260.
TEST_P (ToolbarLayout, PlacesEveryButton)
{
    const auto& c = GetParam();
    // computeLayout is static, so these cases need no editor or processor.
    const auto actual = cmn::PluginToolbar::computeLayout (c.width, c.height);

    // Each field is compared on its own so a failure names the button that moved.
    EXPECT_EQ (actual.menu, c.expected.menu);
    EXPECT_EQ (actual.save, c.expected.save);
    EXPECT_EQ (actual.saveAs, c.expected.saveAs);
    EXPECT_EQ (actual.undo, c.expected.undo);
    EXPECT_EQ (actual.redo, c.expected.redo);
    EXPECT_EQ (actual.previous, c.expected.previous);
    EXPECT_EQ (actual.presetCombo, c.expected.presetCombo);
    EXPECT_EQ (actual.next, c.expected.next);
    EXPECT_EQ (actual.deletePreset, c.expected.deletePreset);
    EXPECT_EQ (actual.notice, c.expected.notice);
}

// At 400 the group of four no longer fits left of the selector: it is centred on the
// little room there is and runs off the left edge; delete gets only what remains.
INSTANTIATE_TEST_SUITE_P (Table, ToolbarLayout, ::testing::Values (
    LayoutCase { "Editor973x30", 973, 30,
                 { Rect (6, 2, 30, 26), Rect (94, 2, 26, 26), Rect (146, 2, 26, 26), Rect (198, 2, 26, 26),
                   Rect (237, 2, 26, 26), Rect (322, 2, 30, 26), Rect (356, 2, 260, 26), Rect (620, 2, 30, 26),
                   Rect (676, 2, 26, 26), Rect (834, 2, 26, 26) } },
    LayoutCase { "Narrow400x30", 400, 30,
                 { Rect (6, 2, 30, 26), Rect (-48, 2, 26, 26), Rect (4, 2, 26, 26), Rect (56, 2, 26, 26),
                   Rect (95, 2, 26, 26), Rect (36, 2, 30, 26), Rect (70, 2, 260, 26), Rect (334, 2, 30, 26),
                   Rect (390, 2, 4, 26), Rect (381, 2, 26, 26) } },
    LayoutCase { "Low973x10", 973, 10,
                 { Rect (6, 2, 30, 6), Rect (159, 2, 6, 6), Rect (171, 2, 6, 6), Rect (183, 2, 6, 6),
                   Rect (192, 2, 6, 6), Rect (322, 2, 30, 6), Rect (356, 2, 260, 6), Rect (620, 2, 30, 6),
                   Rect (656, 2, 6, 6), Rect (814, 2, 6, 6) } }),
    [] (const ::testing::TestParamInfo<LayoutCase>& paramInfo) { return std::string (paramInfo.param.name); });

//==============================================================================
class Toolbar : public kestrelon::test::EditorFixture
{
protected:
    // Dereferences the editor's toolbar, so it is only usable while the fixture's editor exists.
    cmn::PluginToolbar& toolbar()   { return *editor->getToolbar(); }

    /** Lets the posted first enabling pass and any change messages run. */
    void settle()                   { runPostedMessages(); }
};

TEST_F (Toolbar, SpansTheTopOfTheEditor)
{
    // The editor is 973 wide, and the undo bounds equal the Editor973x30 row, so the live toolbar
    // uses the same computation.
    EXPECT_EQ (toolbar().getBounds(), Rect (0, 0, 973, 30));
    EXPECT_EQ (toolbar().getUndoButton().getBounds(), Rect (198, 2, 26, 26));
    EXPECT_TRUE (toolbar().isOpaque());
}

TEST_F (Toolbar, HiddenNoticeTakesNoRoomAndShowingItLaysTheBarOut)
{
    auto& notice = toolbar().getInputMutedButton();
    EXPECT_FALSE (notice.isVisible());
    // A hidden notice keeps empty bounds rather than a reserved slot.
    EXPECT_TRUE (notice.getBounds().isEmpty());
    const auto deleteBounds = toolbar().getDeletePresetButton().getBounds();

    toolbar().showInputMutedNotice (true);
    EXPECT_TRUE (notice.isVisible());
    // Once shown, it lands where the 973 x 30 table row puts it, and delete stays where it was.
    EXPECT_EQ (notice.getBounds(), Rect (834, 2, 26, 26));
    EXPECT_EQ (toolbar().getDeletePresetButton().getBounds(), deleteBounds);

    toolbar().showInputMutedNotice (false);
    EXPECT_TRUE (notice.getBounds().isEmpty());
}

TEST_F (Toolbar, UndoAndRedoFollowTheHistory)
{
    // Runs the posted first enabling pass, so these checks see its result rather than the state
    // right after construction.
    settle();
    EXPECT_FALSE (toolbar().getUndoButton().isEnabled());
    EXPECT_FALSE (toolbar().getRedoButton().isEnabled());
    EXPECT_FALSE (toolbar().getSavePresetButton().isEnabled());
    EXPECT_FALSE (toolbar().getDeletePresetButton().isEnabled());
    EXPECT_TRUE (toolbar().getMenuButton().isEnabled());
    EXPECT_TRUE (toolbar().getSavePresetAsButton().isEnabled());

    auto* level = processor.parameterTree.getParameter ("level");
    level->setValueNotifyingHost (0.9f);
    // The undo button enables through messages, so the test waits on the loop rather than checking
    // at once.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return toolbar().getUndoButton().isEnabled(); }));
    EXPECT_FALSE (toolbar().getRedoButton().isEnabled());

    toolbar().getUndoButton().triggerClick();
    EXPECT_TRUE (runMessageLoopUntil ([&] { return toolbar().getRedoButton().isEnabled(); }));
    EXPECT_FALSE (toolbar().getUndoButton().isEnabled());
    // Only a change away from 0.9 is checked, not the exact earlier value.
    EXPECT_NE (level->getValue(), 0.9f);

    toolbar().getRedoButton().triggerClick();
    // Redo's value also arrives through the message loop.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return level->getValue() == 0.9f; }));
}

TEST_F (Toolbar, MenuButtonOpensTheSidePanel)
{
    toolbar().getMenuButton().triggerClick();
    EXPECT_TRUE (runMessageLoopUntil ([&] { return editor->getSidePanel()->isPanelShowing(); }));
}

// Save, save as, delete and the notice are posted; the toolbar may be gone by the
// time they run, and outside the stand-alone window the notice has nothing to open.
TEST_F (Toolbar, PostedActionsDoNothingOnceTheToolbarIsGone)
{
    toolbar().showInputMutedNotice (true);

    // onClick runs each handler at once, and each handler only posts its action, so all four are
    // still pending when the editor is destroyed.
    for (auto* button : { &toolbar().getSavePresetButton(), &toolbar().getSavePresetAsButton(),
                          &toolbar().getDeletePresetButton(), &toolbar().getInputMutedButton() })
        button->onClick();

    // Destroys the editor and toolbar before settle runs the posted actions; no modal component
    // afterwards shows none of them opened a dialog.
    editor.reset();
    settle();
    EXPECT_EQ (numModalComponents(), 0);
}

// The fixture's editor is not inside the stand-alone window, so the notice has nothing to open
// even while the toolbar lives.
TEST_F (Toolbar, NoticeOutsideTheStandaloneWindowOpensNothing)
{
    toolbar().showInputMutedNotice (true);
    toolbar().getInputMutedButton().onClick();
    settle();
    EXPECT_EQ (numModalComponents(), 0);
}

// Save and delete need a user preset; save also needs something to save.
class ToolbarOnPresets : public kestrelon::test::PresetFixture
{
protected:
    // Valid only after openEditor has made the editor.
    cmn::PluginToolbar& toolbar()   { return *editor->getToolbar(); }
};

TEST_F (ToolbarOnPresets, EnablesSaveAndDeleteForAChangedUserPreset)
{
    openEditor();
    settle();
    // At the starting preset, which is not a user one, delete, save and previous are all disabled.
    EXPECT_FALSE (manager().isCurrentPresetUser());
    EXPECT_FALSE (toolbar().getDeletePresetButton().isEnabled());
    EXPECT_FALSE (toolbar().getSavePresetButton().isEnabled());
    EXPECT_FALSE (toolbar().getPreviousPresetButton().isEnabled());

    // Saving makes "Mine" the current user preset; clearing the history makes the undo check below
    // reflect only what follows.
    ASSERT_TRUE (manager().saveAsNewPreset ("Mine"));
    processor.undoManager.clearUndoHistory();
    settle();
    EXPECT_TRUE (toolbar().getDeletePresetButton().isEnabled());
    EXPECT_FALSE (toolbar().getSavePresetButton().isEnabled()) << "nothing changed yet";
    EXPECT_FALSE (toolbar().getUndoButton().isEnabled());
    EXPECT_TRUE (toolbar().getPreviousPresetButton().isEnabled());
    EXPECT_FALSE (toolbar().getNextPresetButton().isEnabled());

    // One change must enable both save and undo, each awaited on its own since both come through
    // messages.
    setParameter ("level", 0.9f);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return toolbar().getSavePresetButton().isEnabled(); }));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return toolbar().getUndoButton().isEnabled(); }));
}

// Save goes with the selector's star: a change kept over a restart, with no history
// to undo, can be saved; a change turned back cannot.
TEST_F (ToolbarOnPresets, SaveFollowsTheChangeMarkAlsoAfterARestart)
{
    // A user preset file with uid {A} and level 0.25, the value the test returns to at the end.
    writePreset ("User/a.kstl_preset", "A", "{A}", { { "level", "0.25" } });
    openEditor();
    manager().selectPreset (entryOf ("{A}").itemId);
    // Selection applies through messages, so the test waits until the processor reports {A} as
    // current.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return processor.currentPresetUid == "{A}"; }));
    setParameter ("level", 0.9f);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return toolbar().getSavePresetButton().isEnabled(); }));

    juce::MemoryBlock state;
    // A state round trip: the editor is destroyed before the state is restored and opened again
    // afterwards.
    processor.getStateInformation (state);
    editor.reset();
    processor.setStateInformation (state.getData(), (int) state.getSize());
    openEditor();
    settle();
    // With the history cleared, the only thing left that can enable save is the change mark
    // carried in the state.
    processor.undoManager.clearUndoHistory();
    settle();

    EXPECT_FALSE (toolbar().getUndoButton().isEnabled());
    EXPECT_TRUE (toolbar().getSavePresetButton().isEnabled()) << "the change kept over the restart cannot be saved";

    // Returning level to the file's 0.25 turns the change back, so save disables.
    setParameter ("level", 0.25f);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return ! toolbar().getSavePresetButton().isEnabled(); }));
}

// A table row: the mouse state and the expected ARGB of the notice's fill.
struct NoticeColourCase
{
    bool highlighted, down;
    juce::uint32 argb;
};

class NoticeColour : public ::testing::TestWithParam<NoticeColourCase> {};

TEST_P (NoticeColour, IsRedDarkerWhenPressedBrighterUnderTheMouse)
{
    const auto& c = GetParam();
    // getFillColour is static; the rows give pure red at rest, 0xffff4848 under the mouse and
    // 0xffb60000 when pressed.
    EXPECT_EQ (cmn::PluginToolbar::InputMutedButtonLF::getFillColour (c.highlighted, c.down).getARGB(), c.argb);
}

INSTANTIATE_TEST_SUITE_P (Table, NoticeColour, ::testing::Values (
    NoticeColourCase { false, false, 0xffff0000 },
    NoticeColourCase { true, false, 0xffff4848 },
    NoticeColourCase { true, true, 0xffb60000 }));
} // namespace
