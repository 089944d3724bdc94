#include "ui/FullClientDialog.h"
#include "ui/ModalWindows.h"

#include "editor/DesktopEvents.h"
#include "editor/EditorFixture.h"
#include "support/MessageLoop.h"
#include "support/ModalComponents.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace
{
using kestrelon::test::DesktopEvents;
using kestrelon::test::runPostedMessages;
using kestrelon::test::numModalComponents;
using kestrelon::test::runMessageLoopUntil;
using kestrelon::test::runMessageLoopUntilNoneIsModal;

/** A dialog content that reports its own deletion. */
struct ProbeContent : juce::Component
{
    explicit ProbeContent (bool& deletedFlag) : deleted (deletedFlag)
    {
        deleted = false;
        setSize (300, 200);
    }

    ~ProbeContent() override { deleted = true; }

    bool& deleted;
};

class FullClientDialogTest : public kestrelon::test::EditorFixture
{
protected:
    juce::Component::SafePointer<cmn::FullClientDialog> showProbe()
    {
        return cmn::FullClientDialog::show (*editor, "Probe", std::make_unique<ProbeContent> (contentDeleted));
    }

    bool contentDeleted = false;
};

TEST_F (FullClientDialogTest, CardGeometryForA300By200ContentOnA973By600Editor)
{
    auto dialog = showProbe();
    ASSERT_NE (dialog, nullptr);

    EXPECT_EQ (dialog->getParentComponent(), editor.get());
    EXPECT_EQ (dialog->getBounds(), juce::Rectangle<int> (0, 0, 973, 600));
    EXPECT_TRUE (dialog->isCurrentlyModal());
    EXPECT_TRUE (dialog->isAlwaysOnTop());

    EXPECT_EQ (dialog->getTitleHeight(), 22);
    EXPECT_EQ (dialog->getContent()->getBounds(), juce::Rectangle<int> (336, 200, 300, 200));
    ASSERT_NE (dialog->getDismissButton(), nullptr);
    EXPECT_EQ (dialog->getDismissButton()->getBounds(), juce::Rectangle<int> (596, 178, 40, 22));
    EXPECT_EQ (dialog->getShadowArea(), juce::Rectangle<int> (316, 158, 340, 262));
    EXPECT_EQ (dialog->getFramePath().getBounds(), juce::Rectangle<float> (331.5f, 173.5f, 309.0f, 231.0f));
}

//==============================================================================
enum class CloseBy { escape, outsideClick, dismissButton };

class DialogClosingTest : public FullClientDialogTest,
                          public ::testing::WithParamInterface<CloseBy>
{
};

// Closing is posted: the event leaves the dialog open, the next turn of the
// message loop closes it, and the modal manager then deletes it with its content.
TEST_P (DialogClosingTest, ClosesOneMessageLoopTurnLater)
{
    if (! kestrelon::test::hasDisplay())
        GTEST_SKIP() << "needs an X display";

    DesktopEvents events (*editor);
    auto dialog = showProbe();

    switch (GetParam())
    {
        case CloseBy::escape:
            EXPECT_TRUE (events.key (juce::KeyPress (juce::KeyPress::escapeKey)));
            break;
        case CloseBy::outsideClick:
            events.click ({ 315, 158 });  // just left of the shadow area
            break;
        case CloseBy::dismissButton:
            events.click (dialog->getDismissButton()->getBounds().getCentre());
            break;
    }

    ASSERT_NE (dialog, nullptr);
    EXPECT_TRUE (dialog->isCurrentlyModal());
    EXPECT_TRUE (dialog->isVisible());

    juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    EXPECT_TRUE (dialog == nullptr || ! dialog->isVisible());

    EXPECT_TRUE (runMessageLoopUntil ([&] { return dialog == nullptr; }));
    EXPECT_TRUE (contentDeleted);
    EXPECT_EQ (numModalComponents(), 0);
}

std::string closeByName (const ::testing::TestParamInfo<CloseBy>& paramInfo)
{
    switch (paramInfo.param)
    {
        case CloseBy::escape:        return "Escape";
        case CloseBy::outsideClick:  return "OutsideClick";
        case CloseBy::dismissButton: return "DismissButton";
    }

    return {};
}

INSTANTIATE_TEST_SUITE_P (Ways, DialogClosingTest,
                          ::testing::Values (CloseBy::escape, CloseBy::outsideClick, CloseBy::dismissButton),
                          closeByName);

TEST_F (FullClientDialogTest, DraggingKeepsTheCardInsideTheEditor)
{
    if (! kestrelon::test::hasDisplay())
        GTEST_SKIP() << "needs an X display";

    DesktopEvents events (*editor);
    auto dialog = showProbe();
    auto& content = *dialog->getContent();

    // A press anywhere on the shadow, up to its top-left corner, grabs the card.
    events.drag ({ 316, 158 }, { 316, 158 });
    events.drag ({ 400, 185 }, { 300, 135 });
    EXPECT_EQ (content.getPosition(), juce::Point<int> (236, 150));

    events.drag ({ 300, 135 }, { -500, -500 });
    EXPECT_EQ (content.getPosition(), juce::Point<int> (20, 20));

    events.drag ({ 84, 5 }, { 2000, 2000 });
    EXPECT_EQ (content.getPosition(), juce::Point<int> (673, 400));

    // The card follows its content.
    EXPECT_EQ (dialog->getDismissButton()->getBounds(), juce::Rectangle<int> (933, 378, 40, 22));
    EXPECT_EQ (dialog->getShadowArea(), juce::Rectangle<int> (653, 358, 340, 262));

    runPostedMessages();
    EXPECT_NE (dialog, nullptr) << "dragging must not close the dialog";
}

// The dialog covers its parent at any size, with the card in the middle: the window
// resized under an open dialog takes the card along.
TEST_F (FullClientDialogTest, FollowsItsParentsSizeWithTheCardCentred)
{
    auto dialog = showProbe();
    auto& content = *dialog->getContent();

    struct Case { int width, height; juce::Point<int> contentPosition; };
    const Case cases[] = {
        { 1200, 800, { 450, 300 } },
        { 1201, 801, { 450, 300 } },
        { 973,  600, { 336, 200 } },
        { 320,  220, { 20, 20 } },   // smaller than the card: its content stays 20 pixels in
    };

    for (const auto& c : cases)
    {
        editor->setSize (c.width, c.height);
        EXPECT_EQ (dialog->getBounds(), juce::Rectangle<int> (0, 0, c.width, c.height)) << c.width;
        EXPECT_EQ (content.getPosition(), c.contentPosition) << c.width;
    }

    // The card follows its content.
    editor->setSize (1200, 800);
    EXPECT_EQ (dialog->getDismissButton()->getBounds(), juce::Rectangle<int> (710, 278, 40, 22));
    EXPECT_EQ (dialog->getShadowArea(), juce::Rectangle<int> (430, 258, 340, 262));
}

// A card the user dragged aside keeps its place relative to the middle as the window
// changes size, and stays inside the window as a drag keeps it.
TEST_F (FullClientDialogTest, ADraggedCardKeepsItsPlaceRelativeToTheMiddle)
{
    if (! kestrelon::test::hasDisplay())
        GTEST_SKIP() << "needs an X display";

    DesktopEvents events (*editor);
    auto dialog = showProbe();
    auto& content = *dialog->getContent();

    events.drag ({ 400, 185 }, { 300, 135 });
    ASSERT_EQ (content.getPosition(), juce::Point<int> (236, 150));

    editor->setSize (1201, 801);
    EXPECT_EQ (content.getPosition(), juce::Point<int> (350, 250));

    editor->setSize (973, 600);
    EXPECT_EQ (content.getPosition(), juce::Point<int> (236, 150));

    // Dragged into the far corner of a large window, it stays in the corner of a smaller one.
    editor->setSize (1600, 1000);
    ASSERT_EQ (content.getPosition(), juce::Point<int> (550, 350));
    events.drag ({ 600, 335 }, { 3000, 3000 });
    ASSERT_EQ (content.getPosition(), juce::Point<int> (1300, 800));

    editor->setSize (973, 600);
    EXPECT_EQ (content.getPosition(), juce::Point<int> (673, 400));

    // It goes back to the corner it was dragged to when the window grows again.
    editor->setSize (1600, 1000);
    EXPECT_EQ (content.getPosition(), juce::Point<int> (1300, 800));

    runPostedMessages();
    EXPECT_NE (dialog, nullptr) << "resizing must not close the dialog";
}

// Triggers that reach a busy message thread several times run one after the other:
// only the first opens its dialog, in the editor or anywhere else in its window.
TEST_F (FullClientDialogTest, OneDialogAtATimeInAWindow)
{
    juce::Component window;
    window.addAndMakeVisible (*editor);
    bool secondDeleted = false, thirdDeleted = false;

    auto first = showProbe();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (cmn::FullClientDialog::findOpenDialog (*editor), first.getComponent());
    EXPECT_EQ (cmn::FullClientDialog::findOpenDialog (window), first.getComponent());

    EXPECT_EQ (cmn::FullClientDialog::show (*editor, "Again", std::make_unique<ProbeContent> (secondDeleted)), nullptr);
    EXPECT_EQ (cmn::FullClientDialog::show (window, "Around", std::make_unique<ProbeContent> (thirdDeleted)), nullptr);
    EXPECT_TRUE (secondDeleted && thirdDeleted) << "a refused content must go at once";
    EXPECT_EQ (numModalComponents(), 1);

    // Closing, the dialog counts as gone: the next dialog may open at once.
    first->startClosing();
    kestrelon::test::runPostedMessages();
    EXPECT_EQ (cmn::FullClientDialog::findOpenDialog (*editor), nullptr);

    auto next = cmn::FullClientDialog::show (window, "Next", std::make_unique<ProbeContent> (secondDeleted));
    EXPECT_NE (next, nullptr);
    EXPECT_EQ (cmn::FullClientDialog::findOpenDialog (*editor), next.getComponent());

    window.removeChildComponent (editor.get());
}

TEST_F (FullClientDialogTest, WhatWaitsForTheOpenDialogRunsAfterItHasGone)
{
    std::vector<juce::String> ran;

    cmn::ModalWindows::callWhenNoneInFront (*editor, [&] { ran.push_back ("at once"); });
    EXPECT_EQ (ran, std::vector<juce::String> { "at once" });
    ran.clear();

    // In the order they came.
    auto dialog = showProbe();
    cmn::ModalWindows::callWhenNoneInFront (*editor, [&] { ran.push_back ("first"); });
    cmn::ModalWindows::callWhenNoneInFront (*editor, [&] { ran.push_back ("second"); });
    dialog->startClosing();
    EXPECT_TRUE (runMessageLoopUntil ([&] { return ran.size() == 2; }));
    EXPECT_EQ (ran, (std::vector<juce::String> { "first", "second" }));
    ran.clear();

    dialog = showProbe();
    cmn::ModalWindows::callWhenNoneInFront (*editor, [&] { ran.push_back ("first"); });
    cmn::ModalWindows::callWhenNoneInFront (*editor, [&] { ran.push_back ("second"); });
    kestrelon::test::runPostedMessages();
    EXPECT_TRUE (ran.empty()) << "ran over an open dialog";

    // A dialog that opens as the first one closes holds them back once more.
    dialog->startClosing();
    juce::MessageManager::callAsync ([this] { showProbe(); });
    EXPECT_TRUE (runMessageLoopUntil ([&] { return dialog == nullptr; }));
    kestrelon::test::runPostedMessages();
    EXPECT_TRUE (ran.empty()) << "ran over the dialog that opened meanwhile";

    auto* following = cmn::FullClientDialog::findOpenDialog (*editor);
    ASSERT_NE (following, nullptr);
    following->startClosing();
    EXPECT_TRUE (runMessageLoopUntil ([&] { return ran.size() == 2; }));
    EXPECT_EQ (ran, (std::vector<juce::String> { "first", "second" }));

    // Nothing runs for an editor that has gone.
    showProbe();
    cmn::ModalWindows::callWhenNoneInFront (*editor, [&] { ran.push_back ("too late"); });
    editor.reset();
    EXPECT_TRUE (runMessageLoopUntilNoneIsModal());
    kestrelon::test::runPostedMessages();
    EXPECT_EQ (ran.size(), 2u);
}

//==============================================================================
/** A content with a toggle and two buttons, each counting its clicks. */
struct ControlsContent : juce::Component
{
    ControlsContent()
    {
        for (auto* control : { (juce::Button*) &toggle, (juce::Button*) &first, (juce::Button*) &second })
        {
            addAndMakeVisible (control);
            control->onClick = [this, control] { ++clicks[control]; };
        }

        toggle.setClickingTogglesState (true);
        toggle.setBounds (20, 20, 200, 24);
        first.setBounds (20, 150, 100, 24);
        second.setBounds (180, 150, 100, 24);
        setSize (300, 200);
    }

    juce::ToggleButton toggle { "Mute" };
    juce::TextButton first { "First" }, second { "Second" };
    std::map<juce::Button*, int> clicks;
};

// A key pressed right after a dialog opens reaches no control: the dialog holds the
// focus itself. Tab and shift-Tab then cycle through the controls and never leave
// the dialog (leaving it would count as an attempt to use the window behind).
TEST_F (FullClientDialogTest, KeysStayInsideTheDialog)
{
    if (! kestrelon::test::hasDisplay())
        GTEST_SKIP() << "needs an X display";

    DesktopEvents events (*editor);
    auto owned = std::make_unique<ControlsContent>();
    auto& content = *owned;
    auto dialog = cmn::FullClientDialog::show (*editor, "Keys", std::move (owned));
    ASSERT_NE (dialog, nullptr);
    EXPECT_TRUE (dialog->hasKeyboardFocus (false));

    for (const auto key : { juce::KeyPress::returnKey, juce::KeyPress::spaceKey })
        events.key (juce::KeyPress (key, {}, key == juce::KeyPress::spaceKey ? ' ' : 0));

    kestrelon::test::runPostedMessages();
    EXPECT_FALSE (content.toggle.getToggleState());
    EXPECT_TRUE (content.clicks.empty());

    const std::vector<std::pair<juce::ModifierKeys, juce::Component*>> tabs {
        { {}, &content.toggle }, { {}, &content.first }, { {}, &content.second }, { {}, &content.toggle },
        { juce::ModifierKeys::shiftModifier, &content.second }, { juce::ModifierKeys::shiftModifier, &content.first } };

    for (const auto& [modifiers, expected] : tabs)
    {
        EXPECT_TRUE (events.key (juce::KeyPress (juce::KeyPress::tabKey, modifiers, 0)));
        EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), expected) << expected->getName();
    }

    kestrelon::test::runPostedMessages();
    ASSERT_NE (dialog, nullptr);
    EXPECT_TRUE (dialog->isCurrentlyModal()) << "Tab closed the dialog";
    EXPECT_TRUE (content.clicks.empty());
}

// Whatever ends the dialog first is its answer: an answer that follows before the
// dialog has gone (a second click on "Ok") is refused.
TEST_F (FullClientDialogTest, TakesOneAnswer)
{
    if (! kestrelon::test::hasDisplay())
        GTEST_SKIP() << "needs an X display";

    enum class First { answer, escape, outsideClick, dismissButton };

    for (const auto first : { First::answer, First::escape, First::outsideClick, First::dismissButton })
    {
        DesktopEvents events (*editor);
        auto owned = std::make_unique<ControlsContent>();
        auto& content = *owned;
        int answers = 0;
        content.first.onClick = [&] { answers += cmn::acceptDialogAnswer (content) ? 1 : 0; };
        auto dialog = cmn::FullClientDialog::show (*editor, "Answer", std::move (owned));
        const auto okCentre = content.first.getBounds().getCentre() + content.getPosition();

        switch (first)
        {
            case First::answer:        events.click (okCentre); break;
            case First::escape:        events.key (juce::KeyPress (juce::KeyPress::escapeKey)); break;
            case First::outsideClick:  events.click ({ 5, 5 }); break;
            case First::dismissButton: events.click (dialog->getDismissButton()->getBounds().getCentre()); break;
        }

        events.click (okCentre);
        EXPECT_EQ (answers, first == First::answer ? 1 : 0) << (int) first;

        EXPECT_TRUE (runMessageLoopUntil ([&] { return dialog == nullptr; }));
        ASSERT_TRUE (runMessageLoopUntilNoneIsModal());
    }
}

TEST_F (FullClientDialogTest, GoesWithItsEditor)
{
    auto dialog = showProbe();
    ASSERT_FALSE (contentDeleted);

    editor.reset();
    EXPECT_TRUE (contentDeleted);

    EXPECT_TRUE (runMessageLoopUntil ([&] { return dialog == nullptr && numModalComponents() == 0; }));
}

} // namespace
