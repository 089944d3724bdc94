#include "editor/PluginSidePanel.h"

#include "editor/DesktopEvents.h"
#include "presets/PresetFixture.h"
#include "support/MessageLoop.h"
#include "support/ModalComponents.h"
#include "support/RecordingOpener.h"
#include "ui/FullClientDialog.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using kestrelon::test::numModalComponents;
using kestrelon::test::runMessageLoopUntil;
using kestrelon::test::runPostedMessages;

juce::ComponentAnimator& animator()
{
    return juce::Desktop::getInstance().getAnimator();
}

/** Where a slide stands when something happens: just started, with the animator's
    frames and the posted actions run, at its final move with that not yet noticed, and
    noticed (the panel hidden or shown for good). Between its start and its final move a
    slide moves only the animator's image of the panel, never the panel itself. */
enum class Point { started, running, finalMove, endNoticed };

const Point everyPoint[] { Point::started, Point::running, Point::finalMove, Point::endNoticed };

const char* nameOf (Point point)
{
    switch (point)
    {
        case Point::started:    return "started";
        case Point::running:    return "running";
        case Point::finalMove:  return "final move";
        case Point::endNoticed: return "end noticed";
    }

    return "";
}

/**
    The editor in a window of its own, its side panel sliding as slowly as the test
    wants: the animator's own frames never end a slide (it would take an hour), the
    test ends it with the animator's own last step. The current preset has unsaved
    changes, so "Reset to defaults" asks first.
*/
class SidePanelRace : public kestrelon::test::PresetFixture
{
protected:
    void SetUp() override
    {
        if (! kestrelon::test::hasDisplay())
            GTEST_SKIP() << "needs an X display";

        PresetFixture::SetUp();
        openEditor();
        events = std::make_unique<kestrelon::test::DesktopEvents> (*editor);
        panel().slideMilliseconds = 60 * 60 * 1000;

        setParameter ("level", 0.9f);
        ASSERT_TRUE (runMessageLoopUntil ([this] { return manager().isCurrentPresetModified(); }));
    }

    void TearDown() override
    {
        events.reset();
        PresetFixture::TearDown();
    }

    cmn::PluginSidePanel& panel() const     { return *editor->getSidePanel(); }
    juce::Component& veil() const           { return *panel().getDismissComponent(); }

    juce::Point<int> rowCentre (const juce::String& entry) const
    {
        const auto& items = editor->getMainMenuItems();

        for (size_t row = 0; row < items.size(); ++row)
            if (items[row].text == entry)
                return { 125, 60 + 44 * (int) row + 22 };

        ADD_FAILURE() << "no menu entry " << entry;
        return {};
    }

    void chooseInMenuModel (const juce::String& entry)
    {
        const auto& items = editor->getMainMenuItems();

        for (size_t row = 0; row < items.size(); ++row)
            if (items[row].text == entry)
                editor->selectedRowsChanged ((int) row);
    }

    /** The animator's last step of the panel's slide: its final move, and the
        notice of its end posted. */
    void finishSlide()
    {
        animator().cancelAnimation (&panel(), true);
    }

    void advanceTo (Point point)
    {
        if (point == Point::started)
            return;

        runPostedMessages();

        if (point == Point::running)
            return;

        finishSlide();

        if (point == Point::endNoticed)
            animator().dispatchPendingMessages();
    }

    /** Ends every slide and runs every posted action, including the slides those start. */
    void bringToRest()
    {
        for (int i = 0; i < 4; ++i)
        {
            finishSlide();
            animator().dispatchPendingMessages();
            runPostedMessages();
        }
    }

    juce::Array<cmn::FullClientDialog*> shownDialogs() const
    {
        return kestrelon::test::shownDialogsOver (*editor);
    }

    /** At rest: the veil lies over the editor exactly while the panel is open; a dialog
        that is modal shows, in front of the veil; and the mouse reaches the window: a
        click beside the dialog's card closes it, the menu button opens the panel, a
        click beside the panel closes it again. (Clicks, not keys: keys follow the
        window system's focus, which other programs on the display may take.) */
    void expectConsistentAndResponsive (const juce::String& situation)
    {
        SCOPED_TRACE (situation.toStdString());
        bringToRest();

        if (panel().isPanelShowing())
        {
            EXPECT_TRUE (panel().isVisible());
            EXPECT_EQ (panel().getBounds(), juce::Rectangle<int> (0, 0, 250, 600));
            EXPECT_EQ (veil().getBounds(), editor->getLocalBounds());
        }
        else
        {
            EXPECT_FALSE (panel().isVisible());
            EXPECT_EQ (veil().getBounds(), juce::Rectangle<int>()) << "the side panel's veil stayed over the editor";
        }

        const auto dialogs = shownDialogs();
        ASSERT_LE (dialogs.size(), 1);
        EXPECT_EQ (numModalComponents(), dialogs.size()) << "something modal that does not show";

        if (! dialogs.isEmpty())
        {
            EXPECT_TRUE (dialogs[0]->isCurrentlyModal());
            EXPECT_GT (editor->getIndexOfChildComponent (dialogs[0]), editor->getIndexOfChildComponent (&veil()));

            events->click (besideEverything);
            bringToRest();
            EXPECT_TRUE (shownDialogs().isEmpty()) << "the click did not reach the dialog";
        }

        if (panel().isPanelShowing())
        {
            events->click (besideEverything);
            bringToRest();
        }

        ASSERT_FALSE (panel().isPanelShowing()) << "the click did not reach the panel's veil";
        ASSERT_EQ (numModalComponents(), 0);

        events->click (menuButton);
        EXPECT_TRUE (panel().isPanelShowing()) << "the menu button took no click";
        bringToRest();
        events->click (besideEverything);
        bringToRest();
        EXPECT_FALSE (panel().isPanelShowing());
        EXPECT_EQ (veil().getBounds(), juce::Rectangle<int>());
    }

    /** What may happen while the panel slides: a menu entry chosen (as its row would
        choose it), a click into the veil where the menu is, Escape, the menu button. */
    struct Trigger
    {
        juce::String name;
        std::function<void()> fire;
    };

    std::vector<Trigger> triggers()
    {
        std::vector<Trigger> list;

        for (const auto* entry : { "Reset to defaults", "About...", "Open preset folder...", "Audio/MIDI Settings..." })
            list.push_back ({ juce::String ("menu entry ") + entry, [this, entry] { chooseInMenuModel (entry); } });

        list.push_back ({ "click on the menu", [this] { events->click (rowCentre ("Reset to defaults")); } });
        list.push_back ({ "Escape", [this] { events->key (juce::KeyPress (juce::KeyPress::escapeKey)); } });
        list.push_back ({ "menu button", [this] { events->click (menuButton); } });
        return list;
    }

    const juce::Point<int> menuButton { 21, 15 };
    const juce::Point<int> besideEverything { 960, 300 };   // right of the panel, far from any dialog's card

    kestrelon::test::RecordingOpener opener;
    std::unique_ptr<kestrelon::test::DesktopEvents> events;
};

TEST_F (SidePanelRace, AnythingAtAnyPointOfTheSlideInLeavesNoStrayVeilOrDialog)
{
    for (const auto point : everyPoint)
    {
        for (const auto& trigger : triggers())
        {
            events->click (menuButton);
            ASSERT_TRUE (panel().isPanelShowing());
            advanceTo (point);
            trigger.fire();
            expectConsistentAndResponsive (trigger.name + " at the slide in's point: " + nameOf (point));
        }
    }
}

// Choosing an entry closes the panel and runs the entry one turn later, while the
// panel slides out: the entry's dialog, and anything else, may come at any point of it.
TEST_F (SidePanelRace, AnythingAtAnyPointOfTheSlideOutLeavesNoStrayVeilOrDialog)
{
    for (const auto* chosen : { "Reset to defaults", "About..." })
    {
        for (const auto point : everyPoint)
        {
            for (const auto& trigger : triggers())
            {
                events->click (menuButton);
                bringToRest();
                ASSERT_EQ (panel().getBounds(), juce::Rectangle<int> (0, 0, 250, 600));

                events->click (rowCentre (chosen));
                ASSERT_FALSE (panel().isPanelShowing());
                advanceTo (point);
                trigger.fire();
                expectConsistentAndResponsive (trigger.name + " at the slide out's point: " + nameOf (point)
                                               + ", after choosing " + chosen);
            }
        }
    }
}
} // namespace
