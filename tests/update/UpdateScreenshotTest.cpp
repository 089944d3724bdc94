/*
 * Puts the plugin editor on the desktop, shows the update check's new-version window and messages
 * over it, saves each view as a PNG in an "update" folder under KESTRELON_BINARY_DIR and checks a
 * few of its pixels. The editor comes from EditorFixture, and each test first places it at (200,
 * 150) as a temporary desktop window. Messages are found as children of the editor through
 * findUpdateMessages. The new-version window is a separate desktop window, found through
 * findNewVersionWindows. TearDown closes whatever a test left open and runs the message loop until
 * nothing is modal, and only then tears the editor down.
 */
#include "update/UpdateTestSupport.h"

#include "editor/EditorFixture.h"
#include "support/Screenshot.h"
#include "ui/PluginLookAndFeel.h"
#include "update/PluginLatestVersionChecker.h"

#include <gtest/gtest.h>

#include <tuple>

namespace
{
using namespace kestrelon::test;

class UpdateScreenshot  : public EditorFixture
{
protected:
    // A failing ASSERT returns from the test early, so windows and messages that the test opened
    // can still be up when this runs.
    void TearDown() override
    {
        // Looked up afresh on the desktop, so only windows still showing are asked to leave their
        // modal state.
        for (auto* window : findNewVersionWindows())
            window->exitModalState (0);

        for (auto* message : findUpdateMessages (*editor))
            cmn::closeEnclosingDialog (*message);

        // Lets the message loop process the closing, so no modal component outlives the editor
        // that EditorFixture::TearDown handles next.
        runMessageLoopUntilNoneIsModal();
        EditorFixture::TearDown();
    }

    // Shared output folder for every screenshot of these tests, at a path fixed at compile time.
    const juce::File folder { juce::File (KESTRELON_BINARY_DIR).getChildFile ("update") };
};

TEST_F (UpdateScreenshot, TheNewVersionWindowOverTheEditor)
{
    // createDirectory also reports success when the folder already exists, so repeated runs pass
    // this check.
    ASSERT_TRUE (folder.createDirectory());

    editor->setTopLeftPosition (200, 150);
    // The editor must be on screen for its screen bounds, and the shot taken from it, to mean
    // anything.
    editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor->setVisible (true);

    // The notes span several lines, so the window is laid out with more than one line of text.
    cmn::PluginLatestVersionUserDialog::show (*editor->getVersionChecker(), "Vexmora-Kestrelon",
                                              "Version 1.0.1\n- A smoother drive stage\n- Presets load faster\n"
                                              "- The spectrum display follows the window's size");
    // If the window never appears, runMessageLoopUntil returns false and the test stops here
    // instead of calling front() on an empty list below.
    ASSERT_TRUE (runMessageLoopUntil ([] { return ! findNewVersionWindows().empty(); }));
    runMessageLoopFor (1000);   // let both windows be mapped and painted

    // The window centres itself on the screen; on a screen of any size, put it over the editor.
    auto* window = findNewVersionWindows().front();
    // The last expectation, that the content lies inside the editor, relies on this placement.
    window->setCentrePosition (editor->getScreenBounds().getCentre());
    runMessageLoopFor (200);

    // Subtracting the editor's screen position turns screen bounds into positions in the shot,
    // whose origin is the editor's corner; e.g. editor at (200, 150) and content at (260, 230)
    // give (60, 80).
    const auto content = window->getContentComponent()->getScreenBounds() - editor->getScreenPosition();
    // The window is passed along with the editor because it is its own desktop window, not one of
    // the editor's children.
    const auto shot = takeScreenshot (*editor, { window }, folder.getChildFile ("new-version-over-editor.png"));
    ASSERT_TRUE (shot.isValid());

    const auto background = cmn::PluginLookAndFeel::getInstance()->windowBackgroundColour;
    // A point 10 pixels in from the content's bottom-left corner must be plain background.
    EXPECT_EQ (shot.getPixelAt (content.getX() + 10, content.getBottom() - 10), background);

    // The info icon stands at (20, 17, 64, 64) of the content.
    int iconPixels = 0;

    // Counts the pixels of the 64 by 64 icon area that differ from the background; more than 200
    // of its 4096 shows the icon was drawn rather than left blank.
    for (int y = 17; y < 81; ++y)
        for (int x = 20; x < 84; ++x)
            if (shot.getPixelAt (content.getX() + x, content.getY() + y) != background)
                ++iconPixels;

    EXPECT_GT (iconPixels, 200);

    // The window lies over the editor, which still shows around it.
    EXPECT_TRUE (editor->getLocalBounds().contains (content));
}

// Shows three update-check messages one after another inside the editor, each with the icon kind
// the program uses for it, and saves a shot of each.
TEST_F (UpdateScreenshot, TheMessagesOverTheEditor)
{
    ASSERT_TRUE (folder.createDirectory());

    editor->setTopLeftPosition (200, 150);
    editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor->setVisible (true);

    using Kind = cmn::MessageDialog::Kind;

    // Each with the icon the program shows it with.
    const std::tuple<const char*, juce::String, Kind> messages[] {
        { "no-internet-message.png", cmn::VersionIsAppOfDateDialog::getNoInternetText(), Kind::warning },
        { "up-to-date-message.png", cmn::VersionIsAppOfDateDialog::getUpToDateText(), Kind::note },
        { "check-failed-message.png", cmn::VersionIsAppOfDateDialog::getCheckFailedText (
              "https://www.vexmora.example/Vexmora-Kestrelon.json",
              "The reply's version for Linux, \"99999999999999999999.0.0\", has a part larger than a version number "
              "can be (2147483647)."), Kind::warning },
    };

    for (const auto& [fileName, text, kind] : messages)
    {
        // Given the editor as parent, the message becomes a child dialog of it, which is where
        // findUpdateMessages looks.
        cmn::VersionIsAppOfDateDialog::show (editor.get(), text, kind);
        // Gives the message time to be painted before the shot is taken.
        runMessageLoopFor (1000);

        const auto shot = takeScreenshot (*editor, {}, folder.getChildFile (fileName));
        ASSERT_TRUE (shot.isValid());
        // Exactly one, because the previous pass closed its message and waited for it to go.
        ASSERT_EQ (findUpdateMessages (*editor).size(), 1u);

        const auto message = findUpdateMessages (*editor).front()->getScreenBounds() - editor->getScreenPosition();
        // A point 5 pixels in from the message's top-left corner must show the window background
        // colour.
        EXPECT_EQ (shot.getPixelAt (message.getX() + 5, message.getY() + 5),
                   cmn::PluginLookAndFeel::getInstance()->windowBackgroundColour);

        cmn::closeEnclosingDialog (*findUpdateMessages (*editor).front());
        // Waiting until the message is gone keeps the next pass's count of one from including this
        // one.
        runMessageLoopUntil ([this] { return findUpdateMessages (*editor).empty(); });
    }
}
// A download's message: an address, the file handed over or the folder of an installer
// that did not open wraps inside the message's text rectangle.
TEST_F (UpdateScreenshot, DownloadMessagesOverTheEditor)
{
    ASSERT_TRUE (folder.createDirectory());

    editor->setTopLeftPosition (200, 150);
    editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor->setVisible (true);

    using Kind = cmn::MessageDialog::Kind;

    // Long addresses and paths with no spaces, in both the warning and the note kind.
    const std::tuple<const char*, juce::String, Kind> messages[] {
        { "download-failed-message.png", "Failed to download from:\nhttps://www.vexmora.example/downloads/linux/Kestrelon-1.0.1.deb\n"
                                         "The site redirected to http://mirror.vexmora.example/Kestrelon-1.0.1.deb. Only https addresses are fetched.",
          Kind::warning },
        { "checksum-failed-message.png", "Failed to download from:\nhttps://www.vexmora.example/downloads/linux/Kestrelon-1.0.1.deb\n"
                                         "The file does not match the SHA-256 checksum that the version document gives.", Kind::warning },
        { "installer-opened-message.png", "The new version's installer was handed to the desktop to open. It is the file:\n"
                                          "/tmp/Kestrelon-download-Xq3v9A/Kestrelon-1.0.1.tar.gz", Kind::note },
        { "folder-shown-message.png", "The new version was downloaded as a file that the desktop does not open as an "
                                      "installer; its folder is shown instead. It is the file:\n"
                                      "/home/player/.cache/tmp/Kestrelon-download-Xq3v9A/Kestrelon-1.0.1.run", Kind::note },
        { "installer-not-opened-message.png", "The new version was downloaded, but its installer could not be opened. "
                                              "You find it in the folder:\n/tmp/Kestrelon-download-Xq3v9A", Kind::warning },
    };

    for (const auto& [file, text, kind] : messages)
    {
        cmn::VersionIsAppOfDateDialog::show (editor.get(), text, kind);

        const auto shot = takeScreenshot (*editor, {}, folder.getChildFile (file));
        ASSERT_TRUE (shot.isValid());
        ASSERT_EQ (findUpdateMessages (*editor).size(), 1u);
        // A long address is broken after a "/".
        EXPECT_EQ (findUpdateMessages (*editor).front()->getMessageText().replace ("/\n", "/"), text);

        cmn::closeEnclosingDialog (*findUpdateMessages (*editor).front());
        // Same wait as in the test above: the next pass expects to find only its own message.
        runMessageLoopUntil ([this] { return findUpdateMessages (*editor).empty(); });
    }
}
} // namespace
