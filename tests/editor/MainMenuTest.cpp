/*
 * Tests the editor's main menu. It checks the layout of the six-row list, the header logo and the
 * footer of the side panel. It checks that a chosen row runs its entry only on the next
 * message-loop turn, and not at all once the editor is gone. It also checks the preset-folder
 * entry's opening and its failure messages. Most tests use EditorFixture's editor; MainMenuChoice
 * swaps in an editor whose entries log their index, and MainMenuEntries builds the editor as the
 * stand-alone program does, over a scoped documents folder. Tests that need a real window are
 * skipped without a display.
 */
#include "editor/MainMenuContent.h"
#include "editor/MainMenuHeader.h"
#include "ui/BinResManager.h"

#include "editor/DesktopEvents.h"
#include "editor/EditorFixture.h"
#include "editor/PluginAboutBox.h"
#include "editor/PluginSidePanel.h"
#include "presets/PluginPresetManager.h"
#include "support/MessageLoop.h"
#include "support/ModalComponents.h"
#include "support/FakeXdgOpen.h"
#include "support/RecordingOpener.h"
#include "support/ScopedDocumentsDir.h"
#include "ui/FullClientDialog.h"
#include "ui/MessageDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
using cmn::PluginEditor;
using kestrelon::test::numModalComponents;
using kestrelon::test::runMessageLoopUntil;
using kestrelon::test::runPostedMessages;

// The six entries in the order the editor lists them; tests find rows by indexOf on this list, so
// About... is row 4 and Open preset folder... is row 2.
const juce::StringArray entries { "Audio/MIDI Settings...", "Reset to defaults", "Open preset folder...",
                                  "Check for latest update...", "About...", "Quit" };

class MainMenuTest : public kestrelon::test::EditorFixture {};

TEST_F (MainMenuTest, SixEntriesOf44PixelsFitIntoTheListOfTheLeastHighEditor)
{
    EXPECT_FLOAT_EQ (editor->getMenuFont().getHeight(), 17.6f);
    EXPECT_EQ (editor->getMenuRowHeight(), 44);

    // Six rows of 44 pixels take 6 * 44 = 264 pixels, which is less than the 480-pixel list, so no
    // scroll bar shows.
    ASSERT_EQ (editor->getNumRows(), entries.size());

    for (int i = 0; i < entries.size(); ++i)
        EXPECT_EQ (editor->getMainMenuItems()[(size_t) i].text, entries[i]);

    // The side panel's content area in a 600 pixel high editor: 600 less the header's 60.
    PluginEditor::MainMenuContent content (*editor, editor->getMenuRowHeight());
    // The footer takes the bottom 60 pixels of the 540, which leaves 480 for the list.
    content.setSize (250, 540);

    auto& list = content.getList();
    EXPECT_EQ (list.getBounds(), juce::Rectangle<int> (0, 0, 250, 480));
    EXPECT_EQ (content.getFooter().getBounds(), juce::Rectangle<int> (0, 480, 250, 60));
    EXPECT_EQ (list.getRowHeight(), 44);
    EXPECT_EQ (list.getModel(), editor.get());
    EXPECT_FALSE (list.getVerticalScrollBar().isVisible());
    // Row 5 is the last row and ends at 6 * 44 = 264, inside the list.
    EXPECT_EQ (list.getRowPosition (5, false).getBottom(), 6 * 44);

    EXPECT_EQ (list.findColour (juce::ListBox::backgroundColourId), juce::Colour (0xff17212b));
    EXPECT_EQ (list.getOutlineThickness(), 0);
    EXPECT_FALSE (list.getWantsKeyboardFocus());
    EXPECT_EQ (editor->getMouseCursorForRow (2), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
}

TEST_F (MainMenuTest, TheHeaderDrawsTheLogoAt15_15_30_30OnTheAccentColour)
{
    // In a 250 by 60 header the logo is a 30-pixel square set 15 pixels in from the top and left,
    // which centres it vertically: 15 + 30 + 15 = 60.
    EXPECT_EQ (PluginEditor::MainMenuHeader::getLogoBounds (250, 60), juce::Rectangle<int> (15, 15, 30, 30));

    PluginEditor::MainMenuHeader header;
    // The header gives itself this size on construction, without a parent.
    ASSERT_EQ (header.getBounds(), juce::Rectangle<int> (0, 0, 250, 60));

    juce::Image image (juce::Image::ARGB, 250, 60, true);
    juce::Graphics g (image);
    header.paintEntireComponent (g, false);

    // The opaque accent colour; every point tested outside the logo square must match it exactly.
    const auto accent = 0xff276899u;

    // Points 5 pixels to the left of, right of, above and below the square spanning 15..45, and
    // one far to the right.
    for (const auto outside : { juce::Point<int> (10, 30), juce::Point<int> (50, 30), juce::Point<int> (30, 10),
                                juce::Point<int> (30, 50), juce::Point<int> (200, 30) })
        EXPECT_EQ (image.getPixelAt (outside.x, outside.y).getARGB(), accent) << outside.toString();

    int logoPixels = 0;

    for (int y = 15; y < 45; ++y)
        for (int x = 15; x < 45; ++x)
            logoPixels += image.getPixelAt (x, y).getARGB() != accent ? 1 : 0;

    // The square has 30 * 30 = 900 pixels; more than a third of them must differ from the accent.
    EXPECT_GT (logoPixels, 300) << "no logo drawn";
}

// Every pixel of the 30-pixel logo stands for a 17 x 17 block of the 512-pixel icon: it
// must show that block's average, not a few samples of it (which breaks fine lines up).
TEST_F (MainMenuTest, TheHeaderLogoIsTheIconShrunkWithEveryPixelCounted)
{
    PluginEditor::MainMenuHeader header;
    juce::Image image (juce::Image::ARGB, 250, 60, true);
    {
        juce::Graphics g (image);
        header.paintEntireComponent (g, false);
    }

    // Converting to ARGB lets getPixelAt give the alpha together with each colour.
    const auto icon = cmn::BinResManager::getImage (cmn::BinResManager::productIconId).convertedToFormat (juce::Image::ARGB);
    ASSERT_TRUE (icon.isValid());

    const auto bounds = PluginEditor::MainMenuHeader::getLogoBounds (250, 60);
    const juce::Colour accent (0xff276899);
    // worst holds the largest error of any one channel of any pixel; total sums all errors for the
    // mean.
    double worst = 0.0, total = 0.0;

    for (int y = 0; y < bounds.getHeight(); ++y)
    {
        for (int x = 0; x < bounds.getWidth(); ++x)
        {
            // The icon's block under this pixel, averaged and laid over the accent colour.
            const auto left = x * icon.getWidth() / bounds.getWidth();
            // Integer division tiles the icon with no gaps or overlaps. With a 512-pixel icon and
            // a 30-pixel logo, pixel 0 covers 0..17, pixel 1 covers 17..34 and pixel 29 covers
            // 494..512, so the blocks are 17 or 18 pixels wide.
            const auto right = (x + 1) * icon.getWidth() / bounds.getWidth();
            const auto top = y * icon.getHeight() / bounds.getHeight();
            const auto bottom = (y + 1) * icon.getHeight() / bounds.getHeight();
            double sum[4] {};

            for (int sy = top; sy < bottom; ++sy)
            {
                for (int sx = left; sx < right; ++sx)
                {
                    const auto c = icon.getPixelAt (sx, sy);
                    const auto a = c.getFloatAlpha();
                    // Weighting each colour by its alpha makes the average premultiplied, so
                    // transparent icon pixels add nothing to the colour.
                    sum[0] += a;
                    sum[1] += a * c.getFloatRed();
                    sum[2] += a * c.getFloatGreen();
                    sum[3] += a * c.getFloatBlue();
                }
            }

            const auto n = (double) ((right - left) * (bottom - top));
            const auto alpha = sum[0] / n;
            const auto drawn = image.getPixelAt (bounds.getX() + x, bounds.getY() + y);
            // Source-over onto the opaque accent: the averaged premultiplied colour plus the
            // accent, scaled by the share the icon leaves uncovered; an alpha of 1 hides the
            // accent entirely.
            const double expected[] { sum[1] / n + (1.0 - alpha) * accent.getFloatRed(),
                                      sum[2] / n + (1.0 - alpha) * accent.getFloatGreen(),
                                      sum[3] / n + (1.0 - alpha) * accent.getFloatBlue() };
            const double got[] { drawn.getFloatRed(), drawn.getFloatGreen(), drawn.getFloatBlue() };

            for (int i = 0; i < 3; ++i)
            {
                worst = juce::jmax (worst, std::abs (expected[i] - got[i]));
                total += std::abs (expected[i] - got[i]);
            }
        }
    }

    // The mean runs over the three channels of every logo pixel, while worst bounds any single
    // channel.
    const auto mean = total / (3.0 * bounds.getWidth() * bounds.getHeight());
    EXPECT_LT (worst, 0.15) << "a pixel of the logo is far from the average of the icon under it";
    EXPECT_LT (mean, 0.02) << "the logo as a whole is far from the icon";
}

TEST_F (MainMenuTest, TheFooterShowsTheProductAndTheVersionWithTheEngineName)
{
    PluginEditor::MainMenuContent content (*editor, editor->getMenuRowHeight());
    auto& footer = content.getFooter();
    footer.setSize (250, 60);

    // Before the editor is in a window no engine is selected.
    auto lines = footer.getLines();
    EXPECT_EQ (lines[0].text, "Vexmora Kestrelon");
    // Both lines start 20 pixels in and run to the right edge, 250 - 20 = 230 wide, in stacked
    // 22-pixel bands.
    EXPECT_EQ (lines[0].area, juce::Rectangle<int> (20, 0, 230, 22));
    EXPECT_FLOAT_EQ (lines[0].fontHeight, 18.4f);
    EXPECT_EQ (lines[1].text, juce::String ("Version ") + KESTRELON_PROJECT_VERSION + ", ");
    EXPECT_EQ (lines[1].area, juce::Rectangle<int> (20, 22, 230, 22));
    EXPECT_FLOAT_EQ (lines[1].fontHeight, 16.0f);

    if (! kestrelon::test::hasDisplay())
        GTEST_SKIP() << "needs a display for a window";

    kestrelon::test::DesktopEvents window (*editor);
    // With the editor in a window, render mode 1 makes the version line end in SFT; getLines is
    // asked again, so the footer reads the mode each time it is asked.
    editor->setRenderMode (1);
    EXPECT_EQ (footer.getLines()[1].text, juce::String ("Version ") + KESTRELON_PROJECT_VERSION + ", SFT");

    // The width is narrower than the 20-pixel indent, so the area starts at the 10-pixel edge with
    // zero width; at 30 pixels high, the second band keeps only 30 - 22 = 8.
    footer.setSize (10, 30);
    lines = footer.getLines();
    EXPECT_EQ (lines[0].area, juce::Rectangle<int> (10, 0, 0, 22));
    EXPECT_EQ (lines[1].area, juce::Rectangle<int> (10, 22, 0, 8));
}

// The long entry is cut and ends in three dots on the baseline: the last ink of the
// row stays inside the text area and is no higher than a dot.
TEST_F (MainMenuTest, ALongEntryInANarrowPanelEndsWithAnEllipsis)
{
    // Row 3, Check for latest update..., is drawn into a 120 by 44 image over black, so any pixel
    // brighter than half counts as text.
    constexpr int width = 120, height = 44;
    juce::Image image (juce::Image::ARGB, width, height, true);

    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        editor->paintListBoxItem (3, g, width, height, false);
    }

    const auto isInk = [&] (int x, int y) { return image.getPixelAt (x, y).getBrightness() > 0.5f; };

    int lastInkColumn = -1;

    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            if (isInk (x, y))
                lastInkColumn = x;

    ASSERT_GE (lastInkColumn, 0) << "nothing drawn";
    // The text must stop before column 120 - 12 = 108 but reach beyond column 96, so it runs close
    // to the 12-pixel margin.
    EXPECT_LT (lastInkColumn, width - 12);
    EXPECT_GT (lastInkColumn, width - 12 - 12) << "the text was not run up to the edge";

    int top = height, bottom = -1;

    // The last 11 columns of ink must span at most 5 rows, which is the height of dots rather than
    // letters.
    for (int x = lastInkColumn - 10; x <= lastInkColumn; ++x)
        for (int y = 0; y < height; ++y)
            if (isInk (x, y))
            {
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }

    EXPECT_LE (bottom - top, 4) << "the end of the row is not an ellipsis";
}

//==============================================================================
/** The product's editor with menu entries that record when they run. */
class RecordingMenuEditor : public KestrelonEditor
{
public:
    RecordingMenuEditor (KestrelonProcessor& p, std::shared_ptr<std::vector<int>> runLog)
        : KestrelonEditor (p), log (std::move (runLog))
    {
        // Six entries named 0 to 5, as many as the real menu has; each appends its own index to
        // the log.
        for (int i = 0; i < 6; ++i)
            items.push_back ({ juce::String (i), [i, l = log] { l->push_back (i); } });
    }

    const std::vector<cmn::MainMenuItem>& getMainMenuItems() const override    { return items; }

private:
    // Each lambda holds its own copy of this pointer, so the log outlives the editor that owns the
    // entries.
    std::shared_ptr<std::vector<int>> log;
    std::vector<cmn::MainMenuItem> items;
};

class MainMenuChoice : public ::testing::TestWithParam<int>
{
protected:
    // Declared in this order because ran must exist before the editor is built from it, and the
    // editor is destroyed before the processor it was made for.
    KestrelonProcessor processor;
    std::shared_ptr<std::vector<int>> ran = std::make_shared<std::vector<int>>();
    std::unique_ptr<RecordingMenuEditor> editor = std::make_unique<RecordingMenuEditor> (processor, ran);
};

TEST_P (MainMenuChoice, RunsTheEntryOneMessageLoopTurnAfterTheClick)
{
    // GetParam is the row; choosing it may only post the entry's run, not run it.
    editor->selectedRowsChanged (GetParam());
    EXPECT_TRUE (ran->empty()) << "ran inside the click";

    runPostedMessages();
    EXPECT_EQ (*ran, std::vector<int> { GetParam() });
}

TEST_P (MainMenuChoice, DoesNothingWhenTheEditorIsGoneByThen)
{
    editor->selectedRowsChanged (GetParam());
    // The editor is destroyed after the run is posted but before the loop turn, so the posted run
    // must find it gone and do nothing.
    editor.reset();

    runPostedMessages();
    EXPECT_TRUE (ran->empty());
}

// One instance for each of rows 0 to 5.
INSTANTIATE_TEST_SUITE_P (EveryRow, MainMenuChoice, ::testing::Range (0, 6));

TEST_F (MainMenuChoice, ARowOutsideTheListRunsNothing)
{
    // Rows just before, just past and far past the six entries.
    for (const auto row : { -1, 6, 100 })
        editor->selectedRowsChanged (row);

    runPostedMessages();
    EXPECT_TRUE (ran->empty());
}

//==============================================================================
TEST_F (MainMenuTest, AboutOpensTheAboutBoxInAnOverlayOneTurnLater)
{
    const auto aboutRow = entries.indexOf ("About...");
    editor->selectedRowsChanged (aboutRow);
    EXPECT_EQ (numModalComponents(), 0);

    // Only once the posted messages run does the About dialog appear as the single modal
    // component.
    runPostedMessages();
    ASSERT_EQ (numModalComponents(), 1);

    auto* dialog = dynamic_cast<cmn::FullClientDialog*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
    ASSERT_NE (dialog, nullptr);
    // The overlay is a child of the editor itself, named About, and holds an about box 400 pixels
    // wide.
    EXPECT_EQ (dialog->getParentComponent(), editor.get());
    EXPECT_EQ (dialog->getName(), "About");
    EXPECT_NE (dynamic_cast<cmn::PluginAboutBox*> (dialog->getContent()), nullptr);
    EXPECT_EQ (dialog->getContent()->getBounds().getWidth(), 400);
}

// Through the real routes: the press on a row of the open panel selects it, which
// closes the panel and clears the selection at once; the entry runs a turn later.
TEST_F (MainMenuTest, PressingAnEntryInTheOpenPanelClosesItAndRunsTheEntryOneTurnLater)
{
    if (! kestrelon::test::hasDisplay())
        GTEST_SKIP() << "needs a display";

    kestrelon::test::DesktopEvents desktop (*editor);
    auto* panel = editor->getSidePanel();
    ASSERT_NE (panel, nullptr);
    ASSERT_NE (dynamic_cast<PluginEditor::MainMenuHeader*> (panel->getTitleBarComponent()), nullptr);
    auto* content = dynamic_cast<PluginEditor::MainMenuContent*> (panel->getContent());
    ASSERT_NE (content, nullptr);

    panel->showOrHide (true);
    // The panel slides open through the desktop's animator; waiting until it stops gives its final
    // bounds.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! juce::Desktop::getInstance().getAnimator().isAnimating (panel); }));
    // The panel covers the full height of the 600-pixel editor at 250 wide, with the 60-pixel
    // header above the content.
    ASSERT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, 250, 600));
    EXPECT_EQ (content->getBounds(), juce::Rectangle<int> (0, 60, 250, 540));
    EXPECT_EQ (content->getList().getHeight(), 480);

    const auto aboutRow = entries.indexOf ("About...");
    // The centre of row 4 is at y = 60 + 4 * 44 + 22 = 258, below the header; moving there first
    // puts the pointer over the row before the press.
    desktop.move ({ 125, 60 + aboutRow * 44 + 22 });
    desktop.press ({ 125, 60 + aboutRow * 44 + 22 });

    EXPECT_FALSE (panel->isPanelShowing()) << "the panel stays open";
    EXPECT_EQ (content->getList().getNumSelectedRows(), 0);
    EXPECT_EQ (numModalComponents(), 0) << "ran inside the press";

    // The release comes after the panel has closed; the entry still runs from the posted message.
    desktop.release ({ 125, 60 + aboutRow * 44 + 22 });
    runPostedMessages();
    ASSERT_EQ (numModalComponents(), 1);
    EXPECT_NE (dynamic_cast<cmn::FullClientDialog*> (juce::ModalComponentManager::getInstance()->getModalComponent (0)), nullptr);
}

TEST (MainMenuEntries, OpenPresetFolderOpensTheCreatedFolderOneTurnLater)
{
    const kestrelon::test::ScopedDocumentsDir documents;
    ASSERT_TRUE (documents.getFile().isDirectory());
    // The opener's getOpened lists each path it was asked to open.
    kestrelon::test::RecordingOpener opener;

    KestrelonProcessor processor;
    // The editor is made through createKestrelonEditor, not taken from the fixture.
    auto editor = kestrelon::test::createKestrelonEditor (processor);
    editor->selectedRowsChanged (entries.indexOf ("Open preset folder..."));
    EXPECT_TRUE (opener.getOpened().isEmpty());

    runPostedMessages();
    ASSERT_EQ (opener.getOpened().size(), 1);
    const juce::File folder (opener.getOpened()[0]);
    // The opened folder lies inside the documents folder and exists by then, so the entry created
    // it before opening it.
    EXPECT_TRUE (folder.isAChildOf (documents.getFile())) << folder.getFullPathName();
    EXPECT_TRUE (folder.isDirectory());

    editor.reset();
}

/** The message open over the editor, if any. */
cmn::MessageDialog* openMessage (juce::Component& editor)
{
    auto* dialog = cmn::FullClientDialog::findOpenDialog (editor);
    // Gives null when no overlay is open or when its content is not a message.
    return dialog != nullptr ? dynamic_cast<cmn::MessageDialog*> (dialog->getContent()) : nullptr;
}

void closeMessage (juce::Component& editor)
{
    // Assumes a dialog is open. It waits until nothing is modal; a failed ASSERT leaves only this
    // helper, not the calling test.
    cmn::FullClientDialog::findOpenDialog (editor)->startClosing();
    ASSERT_TRUE (kestrelon::test::runMessageLoopUntilNoneIsModal());
}

// The opener answers in the background; when it fails, the player is told in one
// message, however often the entry was chosen meanwhile, and not again for the same
// cause.
TEST (MainMenuEntries, AFolderTheOpenerFailsOnIsToldOnce)
{
    const kestrelon::test::ScopedDocumentsDir documents;
    kestrelon::test::RecordingOpener opener;
    // With filesOpen false, the opener reports a failure for every path it gets.
    opener.filesOpen = false;

    KestrelonProcessor processor;
    auto editor = kestrelon::test::createKestrelonEditor (processor);
    const auto row = entries.indexOf ("Open preset folder...");

    // Three choices before any loop turn: all three reach the opener, yet only one message shows.
    for (int i = 0; i < 3; ++i)
        editor->selectedRowsChanged (row);

    runPostedMessages();
    ASSERT_EQ (opener.getOpened().size(), 3);
    auto* message = openMessage (*editor);
    ASSERT_NE (message, nullptr) << "the failure was not told";
    EXPECT_EQ (message->getParentComponent()->getName(), "Open preset folder");
    // The message names the folder whose opening failed.
    EXPECT_TRUE (message->getMessageText().contains (opener.getOpened()[0])) << message->getMessageText();
    closeMessage (*editor);

    // A fourth failure from the same cause reaches the opener again but brings up no new dialog.
    editor->selectedRowsChanged (row);
    runPostedMessages();
    EXPECT_EQ (opener.getOpened().size(), 4);
    EXPECT_EQ (cmn::FullClientDialog::findOpenDialog (*editor), nullptr) << "told twice";

    editor.reset();
}

// Each cause is told once, with the folder and the reason: the desktop's opener ends
// with an error, is missing, or the folder cannot be made.
TEST (MainMenuEntries, EachCauseOfAFailedFolderOpeningIsTold)
{
    if (! kestrelon::test::hasDisplay())
        GTEST_SKIP() << "needs an X display";   // the message's closing is animated

    const kestrelon::test::ScopedDocumentsDir documents;
    const kestrelon::test::FakeXdgOpen fake;

    KestrelonProcessor processor;
    auto editor = kestrelon::test::createKestrelonEditor (processor);
    // The preset folder under the documents folder; the third cause puts a plain file in its
    // place.
    const auto folder = documents.getFile().getChildFile (cmn::PluginPresetManager::getDefaultSubPath());

    struct Cause { std::function<bool()> arrange; juce::String reason; };
    // The causes are arranged in turn on the same editor, without being undone in between. arrange
    // returns whether it took hold, and the reason is text the message must contain. The third
    // cause deletes the folder and creates a file of the same name, so no folder can be made
    // there.
    const Cause causes[] = {
        { [&] { return fake.install ("exit 4"); }, "xdg-open ended with status 4" },
        { [&] { return fake.remove(); }, "xdg-open could not be started" },
        { [&] { return folder.deleteRecursively() && folder.create().wasOk() && folder.existsAsFile(); },
          "Couldn't create the preset folder" } };

    for (const auto& cause : causes)
    {
        ASSERT_TRUE (cause.arrange()) << cause.reason;
        editor->selectedRowsChanged (entries.indexOf ("Open preset folder..."));
        // Waits up to 30 seconds for the opener's background answer to turn into a message.
        ASSERT_TRUE (runMessageLoopUntil ([&] { return openMessage (*editor) != nullptr; }, 30000)) << cause.reason;

        const auto text = openMessage (*editor)->getMessageText();
        EXPECT_TRUE (text.contains (folder.getFullPathName()) && text.contains (cause.reason)) << text;
        closeMessage (*editor);
    }

    editor.reset();
}
} // namespace
