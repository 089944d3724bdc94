#include "update/UpdateTestSupport.h"

#include "editor/EditorFixture.h"
#include "ui/PluginLookAndFeel.h"
#include "ui/QuitControl.h"
#include "update/PluginLatestVersionChecker.h"
#include "update/PluginLatestVersionDownloader.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace
{
using namespace kestrelon::test;
using cmn::PluginLatestVersionUserDialog;
using cmn::VersionIsAppOfDateDialog;
using Rect = juce::Rectangle<int>;

juce::Component* findChild (juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
        if (child->getName() == name)
            return child;

    return nullptr;
}

// The disc and the text beside it are the question layout of tests/ui/DialogPartsTest.
TEST (UpdateMessage, LayoutOfTheOkButton)
{
    struct Case { int width, height; Rect button; };

    const Case cases[] {
        { 500, 200, { 182, 166, 129, 24 } },
        { 100, 30, { 38, 10, 21, 10 } },
        { 10, 10, { 10, 10, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        VersionIsAppOfDateDialog dialog ("text");
        dialog.setSize (c.width, c.height);
        EXPECT_EQ (dialog.getOkButton().getBounds(), c.button) << c.width << "x" << c.height;
    }

    VersionIsAppOfDateDialog dialog ("text");
    EXPECT_EQ (dialog.getBounds(), Rect (0, 0, 500, 200));
    EXPECT_EQ (dialog.getOkButton().getButtonText(), "Ok");
}

/** The lines of laid-out glyphs, from the top: glyphs on one baseline are one line. */
std::vector<juce::String> linesOf (juce::GlyphArrangement glyphs)
{
    std::map<float, juce::String> byBaseline;

    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        byBaseline[glyphs.getGlyph (i).getBaselineY()] += juce::String::charToString (glyphs.getGlyph (i).getCharacter());

    std::vector<juce::String> lines;

    for (const auto& [baseline, text] : byBaseline)
        lines.push_back (text);

    return lines;
}

// What the player reads in the message: every word drawn, none cut off or lost to the
// lines' limit, in the product's wording (the lines broken at blanks).
TEST (UpdateMessage, EachMessageIsReadWholeInItsWording)
{
    const std::pair<juce::String, juce::String> messages[] {
        { VersionIsAppOfDateDialog::getUpToDateText(), "The current version of \"Vexmora-Kestrelon\" is up to date." },
        { VersionIsAppOfDateDialog::getNoInternetText(),
          "No internet sites seem to be accessible from your computer. Before trying again, please check that "
          "your network is working correctly, and make sure that any firewall/security software installed on "
          "your machine isn't blocking your web connection." },
    };

    for (const auto& [text, wording] : messages)
    {
        const auto lines = linesOf (VersionIsAppOfDateDialog::layOutMessage (text, 500, 200));
        juce::StringArray read;

        for (const auto& line : lines)
            read.add (line.replace (juce::String::charToString (0x2011), "-"));

        EXPECT_EQ (read.joinIntoString (" "), wording) << lines.size() << " lines";
    }
}

TEST (UpdateMessage, TheUpToDateMessageKeepsTheApplicationsNameWholeOnOneLine)
{
    const auto lines = linesOf (VersionIsAppOfDateDialog::layOutMessage (VersionIsAppOfDateDialog::getUpToDateText(), 500, 200));
    ASSERT_EQ (lines.size(), 2u);   // too long for the 340 pixels of one line

    for (const auto& line : lines)
        EXPECT_EQ (line.contains ("Vexmora"), line.contains ("Kestrelon")) << line;

    // Every character is drawn (the blank where the lines break aside), the hyphen as one that does not break.
    const auto nonBreakingHyphen = juce::String::charToString (0x2011);
    EXPECT_EQ (lines[0] + " " + lines[1], VersionIsAppOfDateDialog::getUpToDateText().replace ("-", nonBreakingHyphen));
}

// An address or a path too long for a line breaks after a "/", never inside a name;
// one that fits stays whole, and so does the text around it.
TEST (UpdateMessage, ALongAddressBreaksOnlyAfterASlash)
{
    struct Case { juce::String head, address; };

    const Case cases[] {
        { "Failed to download from:", "https://www.vexmora.example/downloads/linux/Kestrelon-1.0.1.run" },
        { "Failed to download from:", "https://downloads.vexmora.example/kestrelon/releases/stable/linux-x86_64/Kestrelon-1.0.1-installer.run" },
        { "Could not check for a newer version at:", "https://www.vexmora.example/updates/Vexmora-Kestrelon.json" },
        { "The new version was downloaded, but its installer could not be opened. You find it in the folder:",
          "/home/player/.cache/temporary/files/of/a/long/path/Kestrelon-download-Xq3v9A" },
        { "Failed to download from:", "https://a.example/k.run" },
    };

    for (const auto& c : cases)
    {
        const VersionIsAppOfDateDialog dialog (c.head + "\n" + c.address);
        const auto lines = linesOf (VersionIsAppOfDateDialog::layOutMessage (dialog.getMessageText(), dialog.getWidth(),
                                                                            dialog.getHeight()));
        // The head's lines, then the address's.
        const auto headLines = linesOf (VersionIsAppOfDateDialog::layOutMessage (c.head, dialog.getWidth(), dialog.getHeight())).size();
        ASSERT_GT (lines.size(), headLines) << c.address;

        juce::String address;

        for (auto i = headLines; i < lines.size(); ++i)
        {
            // (The application's name is drawn with a hyphen that does not break.)
            const auto line = lines[i].trim().replace (juce::String::charToString (0x2011), "-");

            if (i + 1 < lines.size())
            {
                EXPECT_TRUE (line.endsWithChar ('/')) << "broken inside a name: " << line << " | " << lines[i + 1].trim();
            }

            address += line;
        }

        EXPECT_EQ (address, c.address);
    }

    // The short one stays on one line.
    const VersionIsAppOfDateDialog shortOne ("Failed to download from:\nhttps://a.example/k.run");
    EXPECT_EQ (shortOne.getMessageText(), "Failed to download from:\nhttps://a.example/k.run");
}

TEST (UpdateMessage, PaintsTheInformationDiscWithItsHoleAndTheText)
{
    VersionIsAppOfDateDialog dialog (VersionIsAppOfDateDialog::getNoInternetText());
    const auto image = dialog.createComponentSnapshot (dialog.getLocalBounds(), true, 1.0f);
    const auto background = cmn::PluginLookAndFeel::getInstance()->windowBackgroundColour;
    const auto disc = juce::Colour (0x6600b0b9);

    EXPECT_EQ (image.getPixelAt (5, 5), background);
    const auto isDisc = [&] (int x, int y)
    {
        const auto expected = background.overlaidWith (disc), actual = image.getPixelAt (x, y);
        return std::abs (expected.getRed() - actual.getRed()) <= 2 && std::abs (expected.getGreen() - actual.getGreen()) <= 2
            && std::abs (expected.getBlue() - actual.getBlue()) <= 2;
    };

    EXPECT_TRUE (isDisc (40, 80));   // the disc's left side
    EXPECT_TRUE (isDisc (80, 36));   // its top, above the "i"

    // The "i" is a hole: down the disc's middle, the background shows through.
    int holeRows = 0;

    for (int y = 40; y < 120; ++y)
        if (image.getPixelAt (80, y) == background)
            ++holeRows;

    EXPECT_GT (holeRows, 10);

    // The long message wraps over several lines of the text rectangle.
    int rowsWithText = 0;

    for (int y = 30; y < 130; ++y)
        for (int x = 150; x < 490; ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.6f)
            {
                ++rowsWithText;
                break;
            }

    EXPECT_GT (rowsWithText, 40);
}

class UpdateMessageOverEditor  : public EditorFixture {};

TEST_F (UpdateMessageOverEditor, ShowsInTheOverlayHostAndItsOkClosesIt)
{
    VersionIsAppOfDateDialog::show (nullptr, "nothing");
    EXPECT_EQ (numModalComponents(), 0);

    VersionIsAppOfDateDialog::showUpToDate (editor.get());
    auto messages = findUpdateMessages (*editor);
    ASSERT_EQ (messages.size(), 1u);

    auto* host = messages.front()->findParentComponentOfClass<cmn::FullClientDialog>();
    EXPECT_EQ (host->getName(), "Latest Version Checker");
    EXPECT_EQ (messages.front()->getMessageText(), VersionIsAppOfDateDialog::getUpToDateText());

    messages.front()->getOkButton().triggerClick();
    EXPECT_TRUE (runMessageLoopUntil ([this] { return findUpdateMessages (*editor).empty(); }));
}

//==============================================================================
class NewVersionDialog  : public ::testing::Test
{
protected:
    // The window is drawn with the program's look-and-feel, which the editor installs.
    void SetUp() override
    {
        juce::LookAndFeel::setDefaultLookAndFeel (cmn::PluginLookAndFeel::getInstance());
    }

    void TearDown() override
    {
        for (auto* window : findNewVersionWindows())
            window->exitModalState (0);

        runMessageLoopUntil ([] { return findNewVersionWindows().empty() && numModalComponents() == 0; });
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    juce::DialogWindow* showWindow (const juce::String& notes)
    {
        PluginLatestVersionUserDialog::show (*checker, "Vexmora-Kestrelon", notes);
        runMessageLoopUntil ([] { return ! findNewVersionWindows().empty(); });
        const auto windows = findNewVersionWindows();
        return windows.empty() ? nullptr : windows.front();
    }

    juce::Button* button (juce::DialogWindow& window, const char* name)
    {
        return dynamic_cast<juce::Button*> (findChild (*window.getContentComponent(), name));
    }

    // No address to fetch: a download it starts fails at once, without a connection.
    std::unique_ptr<cmn::PluginLatestVersionChecker> checker = std::make_unique<cmn::PluginLatestVersionChecker> ("");
};

TEST_F (NewVersionDialog, ChildrenTextsAndLayout)
{
    const auto notes = juce::String::repeatedString ("A long line of release notes. ", 200);
    PluginLatestVersionUserDialog dialog (*checker, "Vexmora-Kestrelon", notes);
    EXPECT_EQ (dialog.getBounds(), Rect (0, 0, 518, 269));

    struct Child { const char* name; juce::String text; Rect bounds; };

    const Child children[] {
        { "Content Label", "A new version of 'Vexmora-Kestrelon' is available - would you like to download it?", { 88, 40, 397, 51 } },
        { "Change Log Label", "Release Notes:", { 22, 92, 341, 24 } },
        { "Change Log", notes, { 24, 112, 476, 102 } },
        { "OK Button", "OK", { 340, 232, 70, 28 } },
        { "Cancel Button", "Cancel", { 424, 232, 70, 28 } },
    };

    for (const auto& c : children)
    {
        auto* child = findChild (dialog, c.name);
        ASSERT_NE (child, nullptr) << c.name;
        EXPECT_EQ (childText (dialog, c.name), c.text) << c.name;
        EXPECT_EQ (child->getBounds(), c.bounds) << c.name;
        EXPECT_TRUE (child->isVisible()) << c.name;
    }

    auto* changeLog = dynamic_cast<juce::TextEditor*> (findChild (dialog, "Change Log"));
    EXPECT_TRUE (changeLog->isReadOnly());
    EXPECT_TRUE (changeLog->isMultiLine());
    EXPECT_FALSE (changeLog->isCaretVisible());

    // Long notes scroll inside the box; the dialog keeps its size.
    EXPECT_GT (changeLog->getTextHeight(), changeLog->getHeight());
    EXPECT_EQ (dialog.getBounds(), Rect (0, 0, 518, 269));
}

TEST_F (NewVersionDialog, CancelAndEscapeCloseWithoutADownload)
{
    auto* window = showWindow ("notes");
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "A new version of 'Vexmora-Kestrelon' is available");
    EXPECT_TRUE (window->isCurrentlyModal());
    EXPECT_FALSE (window->isResizable());

    button (*window, "Cancel Button")->triggerClick();
    EXPECT_TRUE (runMessageLoopUntil ([] { return findNewVersionWindows().empty(); }));

    window = showWindow ({});
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (childText (*window->getContentComponent(), "Change Log"), "");
    static_cast<juce::Component*> (window)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (runMessageLoopUntil ([] { return findNewVersionWindows().empty(); }));

    EXPECT_EQ (checker->getDownloader(), nullptr);
}

// The window is modal, but the main window's close button (the quit control) still
// takes a click; nothing else outside it does.
TEST_F (NewVersionDialog, LetsOnlyTheQuitControlThrough)
{
    juce::Component quit, other;
    cmn::QuitControl::mark (quit);

    auto* window = showWindow ("notes");
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->isCurrentlyModal());
    EXPECT_FALSE (quit.isCurrentlyBlockedByAnotherModalComponent());
    EXPECT_TRUE (other.isCurrentlyBlockedByAnotherModalComponent());
}

TEST_F (NewVersionDialog, OkClosesTheWindowAndStartsTheDownload)
{
    auto* window = showWindow ("notes");
    ASSERT_NE (window, nullptr);

    button (*window, "OK Button")->triggerClick();
    EXPECT_TRUE (runMessageLoopUntil ([this] { return findNewVersionWindows().empty() && checker->getDownloader() != nullptr; }));

    auto* downloader = checker->getDownloader();
    EXPECT_TRUE (runMessageLoopUntil ([downloader] { return ! downloader->isThreadRunning() && ! downloader->getAlertWindow()->isVisible(); }));
    EXPECT_TRUE (downloader->getResult().failed());
}

// Keys as the window system hands them to the window: "OK", the default button, has the
// focus when the window opens; Tab and shift-Tab move it between the two buttons, with
// a line drawn around the one that has it; Return or Space presses the focused
// button; Escape cancels.
TEST_F (NewVersionDialog, AnswersTheKeyboard)
{
    const auto highlight = cmn::PluginLookAndFeel::getInstance()->highlightColour;

    /** Whether a line of the highlight runs down the button's left edge. */
    const auto isOutlined = [&] (juce::DialogWindow& window, juce::Button& b)
    {
        auto& content = *window.getContentComponent();
        const auto image = content.createComponentSnapshot (content.getLocalBounds(), true, 1.0f);
        return image.getPixelAt (b.getX(), b.getBounds().getCentreY()) == highlight;
    };

    const auto press = [] (juce::DialogWindow& window, int keyCode, juce::ModifierKeys modifiers = {})
    {
        window.getPeer()->handleKeyPress (juce::KeyPress (keyCode, modifiers, 0));
        window.getPeer()->handleKeyUpOrDown (false);
        runPostedMessages();
    };

    auto* window = showWindow ("notes");
    ASSERT_NE (window, nullptr);
    auto* ok = button (*window, "OK Button");
    auto* cancel = button (*window, "Cancel Button");
    ASSERT_TRUE (runMessageLoopUntil ([ok] { return ok->hasKeyboardFocus (false); }, 10000)) << "OK has no focus";
    runPostedMessages();
    EXPECT_TRUE (isOutlined (*window, *ok));
    EXPECT_FALSE (isOutlined (*window, *cancel));

    press (*window, juce::KeyPress::tabKey);
    EXPECT_TRUE (cancel->hasKeyboardFocus (false));
    EXPECT_TRUE (isOutlined (*window, *cancel));
    EXPECT_FALSE (isOutlined (*window, *ok));

    press (*window, juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier);
    EXPECT_TRUE (ok->hasKeyboardFocus (false));
    press (*window, juce::KeyPress::tabKey);
    EXPECT_TRUE (cancel->hasKeyboardFocus (false));

    // Space on "Cancel": closed, nothing downloaded.
    press (*window, juce::KeyPress::spaceKey);
    EXPECT_TRUE (runMessageLoopUntil ([] { return findNewVersionWindows().empty(); }));
    EXPECT_EQ (checker->getDownloader(), nullptr);

    window = showWindow ("notes");
    ASSERT_NE (window, nullptr);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return button (*window, "OK Button")->hasKeyboardFocus (false); }, 10000));
    press (*window, juce::KeyPress::escapeKey);
    EXPECT_TRUE (runMessageLoopUntil ([] { return findNewVersionWindows().empty(); }));
    EXPECT_EQ (checker->getDownloader(), nullptr);

    // Return or Space on "OK" starts the download (which fails at once: no address).
    int downloadsEnded = 0;
    checker->onDownloadFailed = [&downloadsEnded] (const juce::String&) { ++downloadsEnded; };

    for (const auto keyCode : { (int) juce::KeyPress::returnKey, (int) juce::KeyPress::spaceKey })
    {
        window = showWindow ("notes");
        ASSERT_NE (window, nullptr);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return button (*window, "OK Button")->hasKeyboardFocus (false); }, 10000));
        const auto before = downloadsEnded;
        press (*window, keyCode);

        EXPECT_TRUE (runMessageLoopUntil ([&] { return findNewVersionWindows().empty() && downloadsEnded == before + 1; }, 10000))
            << "key " << keyCode;
    }
}

TEST_F (NewVersionDialog, OkAfterTheCheckerHasGoneOnlyCloses)
{
    auto* window = showWindow ("notes");
    ASSERT_NE (window, nullptr);

    checker.reset();
    button (*window, "OK Button")->triggerClick();
    EXPECT_TRUE (runMessageLoopUntil ([] { return findNewVersionWindows().empty(); }));
}
} // namespace
