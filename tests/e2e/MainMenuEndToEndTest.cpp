#include "EditorPlaces.h"
#include "EndToEndFixture.h"
#include "FilterState.h"

#include "support/LoopbackHttpServer.h"

#include <juce_graphics/juce_graphics.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kestrelon::e2e
{
namespace
{
constexpr const char* probeName = "e2e-menu-probe";

constexpr int waitMs = 15000;

// A place in the main menu's header, at the top of the open side panel.
const juce::Point<int> menuHeader { 100, 10 };

// The "No" of the save-changes question (600 x 180, centred): the second of three buttons.
const juce::Point<int> saveChangesNo { (editorWidth - 600) / 2 + 295, (editorHeight - 180) / 2 + 158 };

// The promotion bar along the bottom, and its dismiss button in the top-right corner.
constexpr int promoBarTop = 540;
const juce::Point<int> promoDismiss { 961, promoBarTop + 12 };

const juce::Colour accent { 0xff276899 };
const juce::Colour highlight { 0xff6ab2f2 };

/** How many runs of adjacent columns of the area hold ink: pixels clearly brighter or
    darker than the area's bottom-right corner, its background. */
int countInkedColumnRuns (const juce::Image& image, juce::Rectangle<int> area)
{
    if (! image.isValid() || ! image.getBounds().contains (area))
        return -1;

    const auto background = image.getPixelAt (area.getRight() - 1, area.getBottom() - 1).getPerceivedBrightness();
    int runs = 0;
    bool inRun = false;

    for (int x = area.getX(); x < area.getRight(); ++x)
    {
        bool inked = false;

        for (int y = area.getY(); y < area.getBottom() && ! inked; ++y)
            inked = std::abs (image.getPixelAt (x, y).getPerceivedBrightness() - background) > 0.15f;

        runs += inked && ! inRun ? 1 : 0;
        inRun = inked;
    }

    return runs;
}

class MainMenuEndToEnd : public EndToEndFixture
{
protected:
    void SetUp() override
    {
        // One folder of screenshots and logs per test.
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        setUpRig (juce::String ("main-menu-") + test->name(), probeName);
    }

    /** Waits until a screenshot, kept under the name, shows what the check looks for. */
    bool waitForScreen (KestrelonApp& app, const juce::String& name, const std::function<bool (const juce::Image&)>& check) const
    {
        return waitUntil ([&] { return check (screenshot (app, name)); }, waitMs);
    }

    /** The side panel has slid all the way in. Part way in, its rows are not yet where
        a click aims: a click waiting in a busy program would land beside them. */
    bool isMenuOpen (const juce::Image& image) const
    {
        return editorPixel (image, insideSidePanel) == menuBackground && editorPixel (image, menuHeader) == accent
            && editorPixel (image, sidePanelInnerEdge) == menuBackground;
    }

    /** An overlay dialog lays its light veil over the whole editor: the dark toolbar
        turns brighter than it is on its own. */
    bool isVeiled (const juce::Image& image) const
    {
        return editorPixel (image, emptyToolbarSpot).getBrightness() > toolbarColour.getBrightness() + 0.05f;
    }

    /** Opens the side panel with the menu button and chooses an entry. */
    void choose (KestrelonApp& app, Row row, const juce::String& name) const
    {
        ASSERT_TRUE (clickInEditor (app, menuButton));
        ASSERT_TRUE (waitForScreen (app, name + "-menu", [this] (const juce::Image& i) { return isMenuOpen (i); }))
            << "the menu did not open";
        ASSERT_TRUE (clickInEditor (app, menuRow (row)));
    }

    /** Starts the program with its update check asking the server (both for the
        version document and for the connectivity probe) and waits for the editor. */
    ::testing::AssertionResult startWithUpdateSite (KestrelonApp& app, test::LoopbackHttpServer& server)
    {
        server.setReply ("/", test::LoopbackHttpServer::Reply::text ("ok"));

        if (! saveProbeAsAudioDevice())
            return ::testing::AssertionFailure() << "the settings could not be written";

        app.setEnvironmentVariable ("KESTRELON_UPDATE_SITE", server.url ("/"));
        app.setEnvironmentVariable ("KESTRELON_PROBE_SITES", server.url ("/"));

        if (auto started = startWithEditor (app); ! started)
            return started;

        if (! waitForEditor (app, "start"))
            return ::testing::AssertionFailure() << "the editor did not paint";

        return ::testing::AssertionSuccess();
    }

    /** The new-version window's buttons stand this far left of its right edge, 37 pixels
        above its bottom, 70 x 28. */
    static constexpr int okFromRight = 178, cancelFromRight = 94;

    /** Waits until the screen shows the focus line along the left edge of the window's
        button that stands so far left of its right edge; the last look is kept as
        <name>.png. */
    bool waitForOutlinedButton (const KestrelonApp& app, const juce::String& title, int fromRight, const juce::String& name) const
    {
        const auto shot = artifacts.getChildFile (name + ".png");

        return waitUntil ([&]
        {
            const auto window = app.findWindow (title);

            if (! window.has_value() || ! app.saveScreenScreenshot (shot))
                return false;

            const auto image = juce::ImageFileFormat::loadFrom (shot);
            const juce::Point<int> edge { window->x + window->width - fromRight, window->y + window->height - 37 + 14 };
            return image.isValid() && image.getPixelAt (edge.x, edge.y) == highlight;
        }, waitMs);
    }

    /** Clicks "OK" in the window with this title (the new-version window). */
    static bool clickOkIn (const KestrelonApp& app, const juce::String& title)
    {
        const auto window = app.findWindow (title);
        return window.has_value() && app.clickInWindow (title, { window->width - okFromRight + 35, window->height - 37 + 14 });
    }

    /** Waits for the editor's first paint, kept as a screenshot under the name. */
    bool waitForEditor (KestrelonApp& app, const juce::String& name) const
    {
        return waitForScreen (app, name, [this] (const juce::Image& i) { return editorPixel (i, emptyToolbarSpot) == toolbarColour; });
    }
};

//==============================================================================
// About, the audio setup, Reset to defaults after a knob turn (asking first), then Quit, which must
// leave the settings as closing the window does: state, position and device set-up.
TEST_F (MainMenuEndToEnd, AboutAudioSettingsResetToDefaultsAndQuitByMouse)
{
    {
        auto settings = openSettings();
        setEarlierRun (settings, { { "level", 0.5f } }, { 40, 40 });
        ASSERT_TRUE (settings.save());
    }

    auto app = makeApp();
    ASSERT_TRUE (startWithEditor (app));
    ASSERT_TRUE (waitForEditor (app, "start"));

    // The side panel with the menu, then "About...".
    choose (app, aboutRow, "about");
    EXPECT_TRUE (waitForScreen (app, "about", [this] (const juce::Image& i)
    {
        return isVeiled (i) && editorPixel (i, aboutBoxBottom) == editorBackground && ! isMenuOpen (i);
    })) << "no about box";

    ASSERT_TRUE (app.pressKey ("Escape"));
    EXPECT_TRUE (waitForScreen (app, "about-closed", [this] (const juce::Image& i) { return ! isVeiled (i); }));

    // "Audio/MIDI Settings..." shows the audio setup over the editor.
    choose (app, audioSettingsRow, "audio-settings");
    EXPECT_TRUE (waitForScreen (app, "audio-settings", [this] (const juce::Image& i) { return isVeiled (i) && ! isMenuOpen (i); }))
        << "no audio setup";

    ASSERT_TRUE (app.pressKey ("Escape"));
    EXPECT_TRUE (waitForScreen (app, "audio-settings-closed", [this] (const juce::Image& i) { return ! isVeiled (i); }));

    // A knob turned, then "Reset to defaults": the changed sound is not thrown away
    // without asking; "No" drops it.
    const auto knob = editorOrigin + levelKnobCentre;
    ASSERT_TRUE (app.dragMouse (knob, knob.translated (0, -50)));
    screenshot (app, "knob-turned");

    choose (app, resetRow, "reset");
    ASSERT_TRUE (waitForScreen (app, "reset-question", [this] (const juce::Image& i) { return isVeiled (i); }))
        << "Reset to defaults did not ask about the changed sound";
    ASSERT_TRUE (clickInEditor (app, saveChangesNo));
    EXPECT_TRUE (waitForScreen (app, "reset-done", [this] (const juce::Image& i) { return ! isVeiled (i); }));

    // "Quit" from a moved window.
    ASSERT_TRUE (app.moveWindow (260, 190));
    choose (app, quitRow, "quit");
    EXPECT_EQ (app.waitForExit (exitTimeoutMs), 0) << "Quit did not end the program cleanly";

    auto settings = openSettings();
    EXPECT_EQ (settings.getIntValue ("posX"), 260);
    EXPECT_EQ (settings.getIntValue ("posY"), 190);
    const auto setUp = settings.getXmlValue ("audioSetup");
    ASSERT_NE (setUp, nullptr);
    EXPECT_EQ (setUp->getStringAttribute ("audioInputDeviceName"), probeName);
    EXPECT_FALSE (settings.getBoolValue ("shouldMuteInput", true));

    const auto stored = readFilterState (settings.getValue ("filterState"));
    EXPECT_FLOAT_EQ (stored.at ("level"), 0.5f) << "the reset sound was not what Quit stored";
}

//==============================================================================
TEST_F (MainMenuEndToEnd, CheckForLatestUpdateAgainstALoopbackServer)
{
    // The site and the connectivity probe's site both on the loopback server.
    const juce::String versionDocument ("/Vexmora-Kestrelon.json");
    const juce::String running (KESTRELON_PROJECT_VERSION);
    const auto newer = juce::String (KESTRELON_PROJECT_VERSION_MAJOR) + "." + juce::String (KESTRELON_PROJECT_VERSION_MINOR)
                     + "." + juce::String (KESTRELON_PROJECT_VERSION_PATCH + 1);

    // A document as servers write it: a byte-order mark, a timestamp of 19 digits, and
    // the notes' emoji escaped as a surrogate pair, as Python's json.dumps writes it.
    const auto offer = [] (const juce::String& version)
    {
        auto reply = test::LoopbackHttpServer::Reply::text ({});
        reply.body = "\xEF\xBB\xBF{\"generated_ns\": 1700000000000000000, \"Linux\": {\"version\": \"" + version.toStdString()
                   + "\", \"notes\": \"\\ud83d\\ude00\", \"url\": \"http://127.0.0.1:1/Kestrelon-" + version.toStdString()
                   + ".run\", \"size\": 1000}}";
        return reply;
    };

    test::LoopbackHttpServer server;
    server.setReply (versionDocument, offer (newer));

    auto app = makeApp();
    ASSERT_TRUE (startWithUpdateSite (app, server));

    // A newer version on the server: the new-version window of its own.
    const juce::String newVersionTitle ("A new version of 'Vexmora-Kestrelon' is available");
    choose (app, updateRow, "newer");
    EXPECT_TRUE (waitUntil ([&] { return app.isWindowShowing (newVersionTitle); }, 30000)) << "no new-version window";
    EXPECT_GT (server.getRequestCount (versionDocument), 0);

    // Its notes box, at (24, 112, 476, 102) of the window, shows the emoji as one
    // character: one run of inked columns (two lone surrogates would draw two boxes).
    if (const auto window = app.findWindow (newVersionTitle))
    {
        const juce::Rectangle<int> notes { window->x + 24, window->y + 112, 476, 102 };
        const auto shot = artifacts.getChildFile ("new-version-window.png");
        EXPECT_TRUE (waitUntil ([&]
        {
            return app.saveScreenScreenshot (shot)
                && countInkedColumnRuns (juce::ImageFileFormat::loadFrom (shot), notes.reduced (3).withTrimmedRight (20)) == 1;
        }, waitMs)) << "the notes do not show one emoji (see " << shot.getFileName() << ")";
    }

    // The keyboard: "OK" has the focus as the window opens, Tab moves it to "Cancel",
    // and the focused button is outlined.
    EXPECT_TRUE (waitForOutlinedButton (app, newVersionTitle, okFromRight, "new-version-focus-on-ok"))
        << "OK is not outlined as the window opens";
    ASSERT_TRUE (app.pressKey ("Tab"));
    EXPECT_TRUE (waitForOutlinedButton (app, newVersionTitle, cancelFromRight, "new-version-focus-on-cancel"))
        << "Tab did not move the focus to Cancel";

    ASSERT_TRUE (app.pressKey ("Escape"));
    ASSERT_TRUE (waitUntil ([&] { return ! app.isWindowShowing (newVersionTitle); }, waitMs)) << "Escape did not close it";

    // The same version: the "up to date" message over the editor.
    server.setReply (versionDocument, offer (running));
    choose (app, updateRow, "same");
    EXPECT_TRUE (waitForScreen (app, "up-to-date", [this] (const juce::Image& i) { return isVeiled (i); }))
        << "no up-to-date message";
    EXPECT_FALSE (app.isWindowShowing (newVersionTitle));

    EXPECT_TRUE (quitCleanly (app));
}

//==============================================================================
TEST_F (MainMenuEndToEnd, PromotionBarRotatesAndItsDismissButtonRemovesIt)
{
    ASSERT_TRUE (saveProbeAsAudioDevice());

    auto app = makeApp();
    ASSERT_TRUE (startWithEditor (app));

    const auto bandOf = [this] (const juce::Image& image, int top, int height)
    {
        const auto q = editorOrigin.translated (0, top);
        return image.getClippedImage ({ q.x, q.y, editorWidth, height }).createCopy();
    };

    const auto differs = [] (const juce::Image& a, const juce::Image& b)
    {
        int different = 0;

        for (int y = 0; y < a.getHeight(); y += 2)
            for (int x = 0; x < a.getWidth(); x += 3)
                different += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

        return different > a.getWidth() * a.getHeight() / 6 / 20;
    };

    ASSERT_TRUE (waitForEditor (app, "promo-first"));
    const auto first = juce::ImageFileFormat::loadFrom (artifacts.getChildFile ("promo-first.png"));
    const auto firstBanner = bandOf (first, promoBarTop, 60);
    const auto statusBarAbove = bandOf (first, promoBarTop - 30, 30);

    // Every five seconds the next banner fades in over one and a half: a band that
    // differs from every banner seen so far and holds still is the next one on show.
    std::vector<juce::Image> banners { firstBanner };

    for (const auto* name : { "promo-second", "promo-third" })
    {
        juce::Image previous;
        EXPECT_TRUE (waitUntil ([&]
        {
            const auto band = bandOf (screenshot (app, name), promoBarTop, 60);
            const auto isNew = std::all_of (banners.begin(), banners.end(), [&] (const auto& b) { return differs (band, b); });
            const auto isSettled = previous.isValid() && ! differs (band, previous);
            previous = band;
            return isNew && isSettled;
        }, 15000)) << name << ": no new banner";

        banners.push_back (previous);
    }

    ASSERT_TRUE (clickInEditor (app, promoDismiss));

    // The status bar moves down to the bottom edge, where the bar was.
    EXPECT_TRUE (waitForScreen (app, "promo-dismissed", [&] (const juce::Image& i)
    {
        return ! differs (bandOf (i, editorHeight - 30, 30), statusBarAbove);
    })) << "the promotion bar stayed";

    EXPECT_TRUE (quitCleanly (app));
}

//==============================================================================
// Clicks that reach the program together (as they reach a busy message thread): an
// entry clicked three times opens one dialog, and a click into the menu while it is
// still sliding in leaves no dimmed window behind.
TEST_F (MainMenuEndToEnd, ClicksArrivingTogetherOpenOneDialogAndLeaveNoVeil)
{
    ASSERT_TRUE (saveProbeAsAudioDevice());

    auto app = makeApp();
    ASSERT_TRUE (startWithEditor (app));
    ASSERT_TRUE (waitForEditor (app, "start"));

    ASSERT_TRUE (clickInEditor (app, menuButton));
    ASSERT_TRUE (waitForScreen (app, "menu", [this] (const juce::Image& i) { return isMenuOpen (i); }));
    ASSERT_TRUE (clickInEditorTogether (app, { menuRow (aboutRow), menuRow (aboutRow), menuRow (aboutRow) }));
    EXPECT_TRUE (waitForScreen (app, "about", [this] (const juce::Image& i)
    {
        return isVeiled (i) && editorPixel (i, aboutBoxBottom) == editorBackground && ! isMenuOpen (i);
    })) << "no about box";

    ASSERT_TRUE (app.pressKey ("Escape"));
    EXPECT_TRUE (waitForScreen (app, "about-closed", [this] (const juce::Image& i)
    {
        return editorPixel (i, emptyToolbarSpot) == toolbarColour;
    })) << "another dialog lay under the about box";

    // The menu button, and at once an entry of the menu that is only sliding in: the
    // second click lands in the dimmed area and closes the panel again. The window
    // must still take clicks after that (the next click comes after both): the menu
    // opens, and Escape leaves the window undimmed.
    ASSERT_TRUE (clickInEditorTogether (app, { menuButton, menuRow (resetRow) }));
    screenshot (app, "click-into-sliding-menu");

    ASSERT_TRUE (clickInEditor (app, menuButton));
    EXPECT_TRUE (waitForScreen (app, "menu-again", [this] (const juce::Image& i) { return isMenuOpen (i); }))
        << "the window took no click: a veil stayed over it";
    ASSERT_TRUE (app.pressKey ("Escape"));
    EXPECT_TRUE (waitForScreen (app, "menu-closed", [this] (const juce::Image& i)
    {
        return editorPixel (i, emptyToolbarSpot) == toolbarColour && ! isMenuOpen (i);
    })) << "the window stayed dimmed";

    EXPECT_TRUE (quitCleanly (app));
}

//==============================================================================
// After OK in the new-version window: Escape and Return leave the progress window and
// its transfer alone, its "Cancel" ends them and shows nothing; a download that
// fails says so over the editor.
TEST_F (MainMenuEndToEnd, TheDownloadCancelsOnlyByItsButtonAndAFailureIsShown)
{
    const juce::String versionDocument ("/Vexmora-Kestrelon.json");
    const juce::String newVersionTitle ("A new version of 'Vexmora-Kestrelon' is available");
    const juce::String progressTitle ("Downloading New Version");

    test::LoopbackHttpServer server;
    const auto offer = [&] (const juce::String& url)
    {
        server.setReply (versionDocument, test::LoopbackHttpServer::Reply::text (
            R"({ "Linux": { "version": "1.0.1", "url": ")" + url + R"(" } })"));
    };

    auto slow = test::LoopbackHttpServer::Reply::text (juce::String::repeatedString ("s", 400 * 1024));
    slow.chunkDelayMs = 50;   // about 20 seconds for the whole file
    server.setReply ("/dl/Kestrelon-1.0.1.run", slow);
    offer (server.url ("/dl/Kestrelon-1.0.1.run"));

    auto app = makeApp();
    ASSERT_TRUE (startWithUpdateSite (app, server));

    choose (app, updateRow, "newer");
    ASSERT_TRUE (waitUntil ([&] { return app.isWindowShowing (newVersionTitle); }, 30000)) << "no new-version window";
    ASSERT_TRUE (clickOkIn (app, newVersionTitle));
    ASSERT_TRUE (waitUntil ([&] { return app.isWindowShowing (progressTitle)
                                      && server.getRequestCount ("/dl/Kestrelon-1.0.1.run") == 1; }, waitMs))
        << "no progress window";

    const auto progress = app.findWindow (progressTitle);
    ASSERT_TRUE (progress.has_value());
    ASSERT_TRUE (app.clickInWindow (progressTitle, { progress->width / 2, 12 }));   // its title: the keys go there
    ASSERT_TRUE (app.pressKey ("Escape"));
    ASSERT_TRUE (app.pressKey ("Return"));
    EXPECT_FALSE (waitUntil ([&] { return ! app.isWindowShowing (progressTitle); }, 2000))
        << "a key closed the progress window";
    EXPECT_TRUE (app.saveScreenScreenshot (artifacts.getChildFile ("progress-after-keys.png")));
    EXPECT_EQ (server.getRequestCount ("/dl/Kestrelon-1.0.1.run"), 1);

    // The button sits at the window's bottom, centred; the framework's buttons are 28 high.
    const juce::Point<int> cancel { progress->width / 2, juce::roundToInt (progress->height * 0.95f) - 14 };
    ASSERT_TRUE (app.clickInWindow (progressTitle, cancel));
    EXPECT_TRUE (waitUntil ([&] { return ! app.isWindowShowing (progressTitle); }, waitMs)) << "Cancel did not cancel";
    EXPECT_FALSE (waitUntil ([&] { return isVeiled (screenshot (app, "cancelled")); }, 2000))
        << "a cancel showed a message";

    // An address nothing answers at: the failure, over the editor.
    const auto refused = test::LoopbackHttpServer::refusingUrl() + "Kestrelon-1.0.1.run";
    offer (refused);
    choose (app, updateRow, "refused");
    ASSERT_TRUE (waitUntil ([&] { return app.isWindowShowing (newVersionTitle); }, 30000)) << "no new-version window";
    ASSERT_TRUE (waitForOutlinedButton (app, newVersionTitle, okFromRight, "new-version-refused"));
    ASSERT_TRUE (app.pressKey ("Return"));   // on "OK", which has the focus
    EXPECT_TRUE (waitForScreen (app, "download-failed", [this] (const juce::Image& i) { return isVeiled (i); }))
        << "the failed download said nothing";

    ASSERT_TRUE (app.pressKey ("Escape"));
    EXPECT_TRUE (waitForScreen (app, "download-failed-closed", [this] (const juce::Image& i) { return ! isVeiled (i); }));

    EXPECT_TRUE (quitCleanly (app));
}

//==============================================================================
// The window's close button quits at the first click while the new-version window (a
// window of its own) is open, and while the installer downloads under its progress
// window: those windows close, the download ends and leaves no file, the sound and the
// window's place are stored, and the program ends with status 0.
TEST_F (MainMenuEndToEnd, TheCloseButtonQuitsOverTheNewVersionAndTheProgressWindows)
{
    const juce::String versionDocument ("/Vexmora-Kestrelon.json");
    const juce::String newVersionTitle ("A new version of 'Vexmora-Kestrelon' is available");
    const juce::String progressTitle ("Downloading New Version");
    const juce::String installer ("/dl/Kestrelon-1.0.1.run");

    test::LoopbackHttpServer server;
    server.setReply (versionDocument, test::LoopbackHttpServer::Reply::text (
        R"({ "Linux": { "version": "1.0.1", "url": ")" + server.url (installer) + R"(" } })"));

    auto slow = test::LoopbackHttpServer::Reply::text (juce::String::repeatedString ("s", 400 * 1024));
    slow.chunkDelayMs = 50;   // about 20 seconds for the whole file
    server.setReply (installer, slow);

    // The installer goes into the sandbox's own temporary folder.
    const auto temporary = sandbox->getRoot().getChildFile ("tmp");
    ASSERT_TRUE (temporary.createDirectory());

    auto storedLevel = 0.3f;
    {
        auto settings = openSettings();
        setEarlierRun (settings, { { "level", storedLevel } }, { 40, 30 });
        ASSERT_TRUE (settings.save());
    }

    for (const auto downloading : { false, true })
    {
        const juce::String run (downloading ? "downloading" : "offered");
        auto app = makeApp (run);
        app.setEnvironmentVariable ("TMPDIR", temporary.getFullPathName());
        ASSERT_TRUE (startWithUpdateSite (app, server)) << run;

        // A turned knob and a moved window, then the update check.
        const auto knob = editorOrigin + levelKnobCentre;
        ASSERT_TRUE (app.dragMouse (knob, knob.translated (0, downloading ? 50 : -50))) << run;
        const auto place = downloading ? juce::Point<int> (70, 40) : juce::Point<int> (60, 50);
        ASSERT_TRUE (app.moveWindow (place.x, place.y)) << run;

        choose (app, updateRow, run);
        ASSERT_TRUE (waitUntil ([&] { return app.isWindowShowing (newVersionTitle); }, 30000)) << run << ": no new-version window";

        if (downloading)
        {
            // Part of the installer is on disk when the button is clicked.
            ASSERT_TRUE (clickOkIn (app, newVersionTitle));
            ASSERT_TRUE (waitUntil ([&]
            {
                return app.isWindowShowing (progressTitle)
                    && ! temporary.findChildFiles (juce::File::findFiles, true, "Kestrelon*").isEmpty();
            }, waitMs)) << "no download under way";
        }

        EXPECT_TRUE (app.saveScreenScreenshot (artifacts.getChildFile (run + "-before-closing.png")));
        ASSERT_TRUE (app.clickCloseButton()) << run;
        const auto status = app.waitForExit (exitTimeoutMs);
        EXPECT_EQ (status, 0) << run << ": one click on the close button did not quit";

        if (! status.has_value())
        {
            app.requestQuit();
            app.waitForExit (exitTimeoutMs);
        }

        // Turned up in the first run, down in the second.
        auto settings = openSettings();
        EXPECT_EQ (settings.getIntValue ("posX"), place.x) << run;
        EXPECT_EQ (settings.getIntValue ("posY"), place.y) << run;
        const auto level = readFilterState (settings.getValue ("filterState")).at ("level");
        EXPECT_GT (downloading ? storedLevel - level : level - storedLevel, 0.01f) << run << ": the turned knob was not stored";
        storedLevel = level;
    }

    EXPECT_TRUE (temporary.findChildFiles (juce::File::findFilesAndDirectories, true).isEmpty())
        << "the cancelled download left files in " << temporary.getFullPathName();
}
} // namespace
} // namespace kestrelon::e2e
