/*
 * Tests the about box: its fixed 400 x 380 size, the rows that the static computeLayout derives
 * from a width, a height and whether there is a logo, and how those rows behave when the box
 * shrinks. The second half opens the box in an editor fixture through PluginAboutBox::show and
 * takes the dialog as the editor's last child. It then checks that the link reaches the site
 * through the recording opener while the dialog stays modal. It also checks that Return opens the
 * site only after Tab has moved the focus onto the link.
 */
#include "editor/PluginAboutBox.h"

#include "editor/DesktopEvents.h"
#include "editor/EditorFixture.h"
#include "product/KestrelonProduct.h"
#include "support/MessageLoop.h"
#include "support/RecordingOpener.h"
#include "ui/FullClientDialog.h"
#include "ui/PluginLookAndFeel.h"
#include "update/MakerSite.h"

#include <gtest/gtest.h>

namespace
{
using cmn::PluginAboutBox;
using kestrelon::test::runMessageLoopUntil;

TEST (PluginAboutBox, RowsAt400By380WithTheLogo)
{
    PluginAboutBox box;
    ASSERT_EQ (box.getBounds(), juce::Rectangle<int> (0, 0, 400, 380));

    // With a 20-pixel margin, the 80-pixel logo and a 15-pixel gap, the name starts at 20 + 80 +
    // 15 = 115 and runs to 400 - 20 = 380, which gives a width of 265.
    const auto layout = PluginAboutBox::computeLayout (400, 380, true);
    EXPECT_EQ (layout.logo, juce::Rectangle<int> (20, 20, 80, 80));
    EXPECT_EQ (layout.name, juce::Rectangle<int> (115, 20, 265, 80));
    EXPECT_FLOAT_EQ (layout.nameFontHeight, 28.0f);
    EXPECT_EQ (layout.version, juce::Rectangle<int> (20, 100, 360, 35));
    EXPECT_FLOAT_EQ (layout.versionFontHeight, 21.0f);
    EXPECT_EQ (layout.rights, juce::Rectangle<int> (20, 165, 360, 24));
    EXPECT_FLOAT_EQ (layout.rightsFontHeight, 18.0f);
    EXPECT_EQ (layout.link, juce::Rectangle<int> (20, 214, 360, 30));

    // The link the box actually placed must match the static layout, so computeLayout and the
    // box's own placement cannot drift apart.
    EXPECT_EQ (box.getLink().getBounds(), layout.link);
    EXPECT_EQ (box.getLink().getButtonText(), "Other software from Vexmora");
    EXPECT_TRUE (box.getLink().getTooltip().isEmpty()) << "hovering would show the address";
    EXPECT_EQ (box.getLink().findColour (juce::HyperlinkButton::textColourId), juce::Colour (0xff4b7fac));
}

// The rights line is fitted into its row on one line; a text wider than the row would
// be squeezed sideways, so at the box's own size it must fit as it is.
TEST (PluginAboutBox, TheRightsNoticeFitsItsRowUnsqueezed)
{
    const auto layout = PluginAboutBox::computeLayout (400, 380, true);
    const auto font = cmn::PluginLookAndFeel::getInstance()->mainFont.withHeight (layout.rightsFontHeight);
    const auto notice = juce::String::fromUTF8 (KestrelonProduct::rightsNotice);

    EXPECT_TRUE (notice.contains ("Vexmora"));
    // The width is measured in floating point at the rights row's font height; a text exactly as
    // wide as the row still passes.
    EXPECT_LE (font.getStringWidthFloat (notice), (float) layout.rights.getWidth());
}

TEST (PluginAboutBox, WithoutALogoTheNameStartsAtTheLeftEdge)
{
    // An empty juce::Image means the box has no logo.
    PluginAboutBox box { juce::Image() };

    const auto layout = PluginAboutBox::computeLayout (400, 380, false);
    EXPECT_TRUE (layout.logo.isEmpty());
    // Without the logo the name moves left by the logo's 80 pixels, from 115 to 35, and gains the
    // same 80 in width, from 265 to 345.
    EXPECT_EQ (layout.name, juce::Rectangle<int> (35, 20, 345, 80));
    EXPECT_EQ (layout.version, juce::Rectangle<int> (20, 100, 360, 35));
    EXPECT_EQ (layout.link, juce::Rectangle<int> (20, 214, 360, 30));

    // Nothing is drawn where the logo would be.
    juce::Image image (juce::Image::ARGB, 400, 380, true);
    juce::Graphics g (image);
    box.paintEntireComponent (g, false);

    // The test samples every fourth row and every second column of the strip x 20..34, y 20..99
    // where a logo would sit; each sample must be the box's plain background colour.
    for (int y = 20; y < 100; y += 4)
        for (int x = 20; x < 35; x += 2)
            ASSERT_EQ (image.getPixelAt (x, y).getARGB(), 0xff0e1621u) << x << ", " << y;
}

TEST (PluginAboutBox, AShrunkenBoxKeepsEveryRowInside)
{
    // The sizes go down to 0 x 0. The inner rectangle is the box less its 20-pixel margin, clamped
    // at zero, so for 0 x 0 it is empty at (20, 20).
    for (const auto size : { juce::Point<int> (0, 0), juce::Point<int> (40, 40), juce::Point<int> (200, 120) })
    {
        const auto layout = PluginAboutBox::computeLayout (size.x, size.y, true);
        const auto inside = juce::Rectangle<int> (20, 20, juce::jmax (0, size.x - 40), juce::jmax (0, size.y - 40));

        for (const auto& row : { layout.logo, layout.name, layout.version, layout.rights, layout.link })
        {
            EXPECT_GE (row.getWidth(), 0);
            EXPECT_GE (row.getHeight(), 0);
            // A row with no area may lie anywhere; any row with area must lie within the margin.
            EXPECT_TRUE (row.isEmpty() || inside.contains (row)) << row.toString() << " in " << size.toString();
        }
    }
}

//==============================================================================
class AboutBoxInEditor : public kestrelon::test::EditorFixture {};

TEST_F (AboutBoxInEditor, TheLinkOpensTheMakersSiteThroughTheOpenerAndTheBoxStaysOpen)
{
    // getOpened reports which addresses were asked for, so the test can read what the link
    // requested.
    kestrelon::test::RecordingOpener opener;

    PluginAboutBox::show (*editor);

    // show leaves the dialog as the editor's last child. SafePointer turns null if the dialog is
    // deleted, which the later check relies on.
    juce::Component::SafePointer<cmn::FullClientDialog> dialog
        = dynamic_cast<cmn::FullClientDialog*> (editor->getChildComponent (editor->getNumChildComponents() - 1));
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "About");
    auto* box = dynamic_cast<PluginAboutBox*> (dialog->getContent());
    ASSERT_NE (box, nullptr);

    box->getLink().triggerClick();
    // The opening happens after the click has returned, so the message loop runs until the opener
    // has recorded something.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! opener.getOpened().isEmpty(); }));

    EXPECT_EQ (opener.getOpened(), juce::StringArray (cmn::MakerSite::getMakerSiteUrl()));
    // Posted messages are run first, so a close posted by the click would already have deleted the
    // dialog before it is checked.
    kestrelon::test::runPostedMessages();
    ASSERT_NE (dialog, nullptr);
    EXPECT_TRUE (dialog->isCurrentlyModal());
}

// The link is no key's target when the box opens: Return opens nothing. Tab takes
// the focus to the link (and stays in the box), and Return there opens the site.
TEST_F (AboutBoxInEditor, ReturnOpensTheSiteOnlyOnceTabHasReachedTheLink)
{
    if (! kestrelon::test::hasDisplay())
        GTEST_SKIP() << "needs an X display";

    kestrelon::test::DesktopEvents events (*editor);
    kestrelon::test::RecordingOpener opener;
    PluginAboutBox::show (*editor);
    auto* dialog = cmn::FullClientDialog::findOpenDialog (*editor);
    ASSERT_NE (dialog, nullptr);
    auto& link = dynamic_cast<PluginAboutBox&> (*dialog->getContent()).getLink();

    // Before any Tab, no link is the target of Return, so nothing may be opened.
    events.key (juce::KeyPress (juce::KeyPress::returnKey));
    kestrelon::test::runPostedMessages();
    EXPECT_TRUE (opener.getOpened().isEmpty());

    // The second Tab must leave the focus on the link, so the focus does not wander out of the box
    // once it has reached the link.
    for (int i = 0; i < 2; ++i)
    {
        events.key (juce::KeyPress (juce::KeyPress::tabKey));
        EXPECT_TRUE (link.hasKeyboardFocus (false));
    }

    events.key (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! opener.getOpened().isEmpty(); }));
    EXPECT_EQ (opener.getOpened(), juce::StringArray (cmn::MakerSite::getMakerSiteUrl()));
    // Opening the site must not close the dialog or replace it.
    EXPECT_EQ (cmn::FullClientDialog::findOpenDialog (*editor), dialog);
}
} // namespace
