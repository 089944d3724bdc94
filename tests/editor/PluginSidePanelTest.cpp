/*
 * Tests the slide-in side panel: where it sits closed and open, how it follows its parent's size,
 * and where the close icon and title bar go. It also tests the Escape close that is posted one
 * turn later, the full-size click catcher that closes the panel, and the drag that closes it once
 * pushed past half its width. Finally it checks the animated slide in and out inside an editor.
 * PanelRig gives most tests a bare parent with a button under where the click catcher spreads, and
 * it turns animation off so bounds change at once. Tests that use real desktop events skip when
 * there is no display.
 */
#include "editor/PluginSidePanel.h"

#include "editor/DesktopEvents.h"
#include "editor/EditorFixture.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace
{
using kestrelon::test::DesktopEvents;
using kestrelon::test::mouseEventAt;
using kestrelon::test::runMessageLoopUntil;
using kestrelon::test::runPostedMessages;

/** A parent with a side panel on its left edge (not animated unless asked) and a
    button under where the click-catcher spreads. */
struct PanelRig
{
    // Animation is turned off before anything is laid out, so showOrHide moves the panel
    // immediately. The button is added first so the panel and its catcher lie above it.
    explicit PanelRig (int width = 973, int height = 600)
    {
        panel.isAnimated = false;
        parent.addAndMakeVisible (underneath);
        parent.addAndMakeVisible (panel);
        parent.setSize (width, height);
        underneath.setBounds (400, 100, 100, 40);
        underneath.onClick = [this] { ++clicksUnderneath; };
    }

    juce::Component parent;
    juce::TextButton underneath { "under" };
    cmn::PluginSidePanel panel { "Panel" };
    int clicksUnderneath = 0;
};

TEST (SidePanel, SitsJustOutsideTheParentWhenClosedAndAtItsEdgeWhenOpen)
{
    PanelRig rig;
    // Closed, the 250-wide panel lies just left of x = 0, and the dismiss component has no size,
    // so it catches no clicks.
    EXPECT_EQ (rig.panel.getBounds(), juce::Rectangle<int> (-250, 0, 250, 600));
    EXPECT_EQ (rig.panel.getDismissComponent()->getBounds(), juce::Rectangle<int>());

    rig.panel.showOrHide (true);
    EXPECT_EQ (rig.panel.getBounds(), juce::Rectangle<int> (0, 0, 250, 600));
    // Open, the dismiss component covers the whole parent.
    EXPECT_EQ (rig.panel.getDismissComponent()->getBounds(), juce::Rectangle<int> (0, 0, 973, 600));
    EXPECT_TRUE (rig.panel.isVisible());

    // The parent's resize moves the panel at once, open or closed.
    rig.parent.setSize (1200, 700);
    EXPECT_EQ (rig.panel.getBounds(), juce::Rectangle<int> (0, 0, 250, 700));
    EXPECT_EQ (rig.panel.getDismissComponent()->getBounds(), juce::Rectangle<int> (0, 0, 1200, 700));

    rig.panel.showOrHide (false);
    EXPECT_EQ (rig.panel.getBounds(), juce::Rectangle<int> (-250, 0, 250, 700));
    EXPECT_EQ (rig.panel.getDismissComponent()->getBounds(), juce::Rectangle<int>());

    rig.panel.isOnLeft = false;
    // On the right side and closed, the panel starts at the parent's width, 1200, just outside the
    // parent.
    EXPECT_EQ (rig.panel.calculateBoundsInParent (rig.parent), juce::Rectangle<int> (1200, 0, 250, 700));
}

TEST (SidePanel, TakesTheWholeWidthOfANarrowerParent)
{
    PanelRig rig (200, 400);
    rig.panel.showOrHide (true);
    // The 250-pixel width is cut to the 200-pixel parent, so the panel starts at 0 on either side.
    EXPECT_EQ (rig.panel.getBounds(), juce::Rectangle<int> (0, 0, 200, 400));

    rig.panel.isOnLeft = false;
    EXPECT_EQ (rig.panel.calculateBoundsInParent (rig.parent), juce::Rectangle<int> (0, 0, 200, 400));
}

TEST (SidePanel, DoesNothingBeforeItHasAParent)
{
    cmn::PluginSidePanel panel ("Panel");
    // With no parent there is nothing to place the panel against, and the call leaves it closed
    // and hidden.
    panel.showOrHide (true);
    EXPECT_FALSE (panel.isPanelShowing());
    EXPECT_FALSE (panel.isVisible());
}

struct CloseIconCase
{
    int titleBarHeight, shadowWidth;
    juce::Rectangle<int> closeIcon;
};

class SidePanelCloseIcon : public ::testing::TestWithParam<CloseIconCase> {};

// The margin round the close icon grows with the title bar above 30 pixels, to 4 at most.
TEST_P (SidePanelCloseIcon, SitsAtTheTitleBarsRightEnd)
{
    const auto& c = GetParam();
    PanelRig rig;
    rig.panel.shadowWidth = c.shadowWidth;
    rig.panel.titleBarHeight = c.titleBarHeight;
    rig.panel.setContent (std::make_unique<juce::Component>());
    rig.panel.showOrHide (true);
    rig.panel.resized();

    EXPECT_EQ (rig.panel.getCloseButton().getBounds(), c.closeIcon);
    EXPECT_EQ (rig.panel.getContent()->getBounds(),
               juce::Rectangle<int> (0, c.titleBarHeight, 250 - c.shadowWidth, 600 - c.titleBarHeight));
    EXPECT_EQ (rig.panel.getShadowArea(), juce::Rectangle<int> (250 - c.shadowWidth, 0, c.shadowWidth, 600));
}

// For a 34-pixel title bar and a 15-pixel shadow the icon keeps 4 pixels from the top and from the
// shadow: 250 - 15 - 4 - 26 = 205.
INSTANTIATE_TEST_SUITE_P (Table, SidePanelCloseIcon, ::testing::Values (
    CloseIconCase { 60, 0, { 218, 6, 26, 26 } },
    CloseIconCase { 30, 0, { 222, 2, 26, 26 } },
    CloseIconCase { 34, 15, { 205, 4, 26, 26 } },
    CloseIconCase { 30, 15, { 207, 2, 26, 26 } }));

TEST (SidePanel, HeaderFillsTheTitleBarUnderTheCloseIcon)
{
    PanelRig rig;
    rig.panel.shadowWidth = 0;
    rig.panel.titleBarHeight = 60;
    rig.panel.setTitleBarComponent (std::make_unique<juce::Component>());
    rig.panel.showOrHide (true);

    EXPECT_EQ (rig.panel.getTitleBarComponent()->getBounds(), juce::Rectangle<int> (0, 0, 250, 60));
    // The close icon must come later in child order than the header, so the header never covers
    // it.
    EXPECT_GT (rig.panel.getIndexOfChildComponent (&rig.panel.getCloseButton()),
               rig.panel.getIndexOfChildComponent (rig.panel.getTitleBarComponent()));
}

//==============================================================================
struct EscapeCase
{
    juce::ModifierKeys modifiers;
    bool closes;
};

class SidePanelEscape : public ::testing::TestWithParam<EscapeCase> {};

TEST_P (SidePanelEscape, ClosesOnPlainEscapeOneTurnLater)
{
    PanelRig rig;
    rig.panel.showOrHide (true);

    // The panel returns false so that Escape also reaches other listeners, and the panel itself
    // closes one message-loop turn later.
    EXPECT_FALSE (rig.panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, GetParam().modifiers, 0)))
        << "the key is passed on";
    EXPECT_TRUE (rig.panel.isPanelShowing());

    runPostedMessages();
    // Only an Escape without Shift, Ctrl or Alt closes the panel.
    EXPECT_EQ (rig.panel.isPanelShowing(), ! GetParam().closes);
}

INSTANTIATE_TEST_SUITE_P (Table, SidePanelEscape, ::testing::Values (
    EscapeCase { {}, true },
    EscapeCase { juce::ModifierKeys::shiftModifier, false },
    EscapeCase { juce::ModifierKeys::ctrlModifier, false },
    EscapeCase { juce::ModifierKeys::altModifier, false }));

TEST (SidePanel, PostedEscapeDoesNothingOnceThePanelIsGone)
{
    auto rig = std::make_unique<PanelRig>();
    rig->panel.showOrHide (true);

    auto reports = std::make_shared<int> (0);
    // The counter is shared, so the test can still read it after the rig and the callback's own
    // copy are gone.
    rig->panel.onPanelShowHide = [reports] (bool) { ++*reports; };
    EXPECT_FALSE (rig->panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (*reports, 0) << "the close is posted, not done inside the key press";

    // The rig is deleted while the close is still pending, to check that the posted message does
    // not act on the freed panel.
    rig.reset();
    const auto reportsAtDeletion = *reports;
    runPostedMessages();   // the posted close has had its turn
    EXPECT_EQ (*reports, reportsAtDeletion) << "the posted close reached the deleted panel";
}

TEST (SidePanel, ClickCatcherTakesTheClickAndClosesThePanel)
{
    if (! kestrelon::test::hasDisplay())
        GTEST_SKIP() << "needs an X display";

    PanelRig rig;
    DesktopEvents events (rig.parent);
    rig.panel.showOrHide (true);

    // The button's centre lies inside the open panel's dismiss area, so the click lands on the
    // catcher and not on the button.
    events.click (rig.underneath.getBounds().getCentre());
    EXPECT_EQ (rig.clicksUnderneath, 0) << "the click went through the dimmed area";
    EXPECT_FALSE (rig.panel.isPanelShowing());
    EXPECT_EQ (rig.panel.getDismissComponent()->getBounds(), juce::Rectangle<int>());

    // Closed, the same click reaches the button.
    events.click (rig.underneath.getBounds().getCentre());
    EXPECT_EQ (rig.clicksUnderneath, 1);
}

// A click outside the panel's parent, on the window's title bar say, takes the
// keyboard focus from the open panel; Escape must still close it.
TEST (SidePanel, EscapeClosesItAfterTheFocusWentElsewhereInTheWindow)
{
    if (! kestrelon::test::hasDisplay())
        GTEST_SKIP() << "needs an X display";

    PanelRig rig;
    juce::Component window, titleBar;
    titleBar.setWantsKeyboardFocus (true);
    window.addAndMakeVisible (titleBar);
    window.addAndMakeVisible (rig.parent);
    titleBar.setBounds (0, 0, 973, 30);
    rig.parent.setTopLeftPosition (0, 30);
    window.setSize (973, 630);
    DesktopEvents events (window);

    // Opening must make the panel visible and give it the focus even when it starts hidden.
    rig.panel.setVisible (false);   // as the editor keeps it while closed
    rig.panel.showOrHide (true);
    ASSERT_TRUE (rig.panel.hasKeyboardFocus (true));
    // The point (500, 15) lies in the title bar, above the parent, which starts at y = 30.
    events.click ({ 500, 15 });
    ASSERT_TRUE (titleBar.hasKeyboardFocus (false));

    // Escape goes to the focused title bar, and the panel must still close after the posted turn.
    events.key (juce::KeyPress (juce::KeyPress::escapeKey));
    runPostedMessages();
    EXPECT_FALSE (rig.panel.isPanelShowing());
}

//==============================================================================
struct DragCase
{
    int releaseX;
    bool staysOpen;
};

class SidePanelDrag : public ::testing::TestWithParam<DragCase> {};

// A drag from outside that comes into the open panel pushes it out; released
// before half its width it slides back open, after it the panel closes.
TEST_P (SidePanelDrag, ClosesOnlyWhenPushedPastHalfItsWidth)
{
    PanelRig rig;
    // With the outside-click close off, only the drag decides whether the panel closes.
    rig.panel.setDismissOnClickOutside (false);
    rig.panel.showOrHide (true);

    const juce::Point<float> downAt { 300.0f, 300.0f };
    const auto drag = [&] (float x)
    {
        rig.panel.mouseDrag (mouseEventAt (rig.parent, { x, 300.0f }, downAt, juce::ModifierKeys::leftButtonModifier, true));
    };

    // At x 260 the pointer is still right of the 250-wide panel, so it does not move. Once the
    // pointer enters the panel, the panel's right edge follows it: released at 200, the panel sits
    // at 200 - 250 = -50.
    drag (260.0f);
    EXPECT_EQ (rig.panel.getX(), 0) << "still outside: no drag yet";
    drag (240.0f);
    drag ((float) GetParam().releaseX);
    EXPECT_EQ (rig.panel.getX(), -(250 - GetParam().releaseX));

    rig.panel.mouseUp (mouseEventAt (rig.parent, { (float) GetParam().releaseX, 300.0f }, downAt, {}, true));
    EXPECT_EQ (rig.panel.isPanelShowing(), GetParam().staysOpen);
    EXPECT_EQ (rig.panel.getX(), GetParam().staysOpen ? 0 : -250);
}

// Half of 250 is 125. Released at 126, more than half stays in view and the panel slides open
// again; at 125 or less it closes.
INSTANTIATE_TEST_SUITE_P (Table, SidePanelDrag, ::testing::Values (
    DragCase { 200, true },
    DragCase { 126, true },
    DragCase { 125, false },
    DragCase { 40, false }));

TEST (SidePanel, ADragThatStartsInsideDoesNotMoveIt)
{
    PanelRig rig;
    rig.panel.showOrHide (true);
    const juce::Point<float> downAt { 100.0f, 300.0f };
    // The press at 100 is inside the open panel, so dragging to 20 leaves the panel where it is.
    rig.panel.mouseDrag (mouseEventAt (rig.parent, { 20.0f, 300.0f }, downAt, juce::ModifierKeys::leftButtonModifier, true));
    rig.panel.mouseUp (mouseEventAt (rig.parent, { 20.0f, 300.0f }, downAt, {}, true));

    EXPECT_EQ (rig.panel.getX(), 0);
    EXPECT_TRUE (rig.panel.isPanelShowing());
}

//==============================================================================
class EditorSidePanel : public kestrelon::test::EditorFixture {};

// The slide ends at the edge with the panel shown; the slide out hides it and, a
// little later, the editor lays itself out again.
TEST_F (EditorSidePanel, SlidesInAndOutWithTheAnimator)
{
    if (! kestrelon::test::hasDisplay())
        GTEST_SKIP() << "needs an X display";

    DesktopEvents events (*editor);
    auto& panel = *editor->getSidePanel();
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (-250, 0, 250, 600));
    EXPECT_EQ (panel.getTitleBarComponent()->getBounds(), juce::Rectangle<int> (0, 0, 250, 60));
    // The editor's panel has a 60-pixel title bar, and its icon matches the 60, 0 row of the
    // close-icon table.
    EXPECT_EQ (panel.getCloseButton().getBounds(), juce::Rectangle<int> (218, 6, 26, 26));

    std::vector<bool> reported;
    const auto editorReaction = panel.onPanelShowHide;
    // The editor's own callback is wrapped so that its reaction still runs while each report is
    // recorded.
    panel.onPanelShowHide = [&] (bool showing) { reported.push_back (showing); editorReaction (showing); };

    panel.showOrHide (true);
    EXPECT_TRUE (panel.isVisible());
    EXPECT_TRUE (panel.hasKeyboardFocus (true)) << "Escape would not reach the panel";
    EXPECT_EQ (panel.getDismissComponent()->getBounds(), editor->getLocalBounds());

    // The report comes only once the slide has finished with the panel at the edge, so the loop
    // waits for it.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return ! reported.empty(); }));
    EXPECT_TRUE (reported.front());
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 250, 600));

    events.key (juce::KeyPress (juce::KeyPress::escapeKey));
    // Escape's close is posted and then animated, so the loop waits for a false report before
    // checking that the panel is hidden.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return ! reported.back(); }));
    EXPECT_FALSE (panel.isVisible());
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (-250, 0, 250, 600));
    EXPECT_EQ (panel.getDismissComponent()->getBounds(), juce::Rectangle<int>());
}
} // namespace
