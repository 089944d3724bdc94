#include "EditorPlaces.h"
#include "EndToEndFixture.h"

#include <juce_graphics/juce_graphics.h>
#include <gtest/gtest.h>

#include <functional>

namespace kestrelon::e2e
{
namespace
{
constexpr const char* probeName = "e2e-dialogs-probe";

constexpr int waitMs = 15000;

// "Ok" of "Save Preset As" (400 x 180, centred in the editor): its first button, at
// (86, 146) in it, 114 x 24.
const juce::Point<int> saveAsOk { (editorWidth - 400) / 2 + 86 + 57, (editorHeight - 180) / 2 + 146 + 12 };

class DialogsEndToEnd : public EndToEndFixture
{
protected:
    void SetUp() override
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        setUpRig (juce::String ("dialogs-") + test->name(), probeName);
    }

    /** Waits until a screenshot, kept under the name, shows what the check looks for. */
    bool waitForScreen (const KestrelonApp& app, const juce::String& name, const std::function<bool (const juce::Image&)>& check) const
    {
        return waitUntil ([&] { return check (screenshot (app, name)); }, waitMs);
    }

    /** An overlay dialog's light veil lies over the editor: the dark toolbar turns brighter. */
    bool isVeiled (const juce::Image& image) const
    {
        return editorPixel (image, emptyToolbarSpot).getBrightness() > toolbarColour.getBrightness() + 0.05f;
    }

    bool isUnveiled (const juce::Image& image) const    { return ! isVeiled (image); }

    /** The side panel has slid all the way in. */
    bool isMenuOpen (const juce::Image& image) const
    {
        return editorPixel (image, insideSidePanel) == menuBackground && editorPixel (image, sidePanelInnerEdge) == menuBackground;
    }

    bool isAboutBoxOpen (const juce::Image& image) const
    {
        return isVeiled (image) && editorPixel (image, aboutBoxBottom) == editorBackground && ! isMenuOpen (image);
    }

    /** The names of the files in the user presets' folder of the test's home. */
    juce::StringArray userPresetFiles() const
    {
        juce::StringArray names;

        for (const auto& file : sandbox->getRoot().getChildFile ("home/Documents/Vexmora/Plugin_Presets/Vexmora-Kestrelon/User")
                                                  .findChildFiles (juce::File::findFiles, false))
            names.add (file.getFileName());

        names.sort (false);
        return names;
    }

    /** Opens "Save Preset As" with the toolbar and types the name over the proposed one. */
    void startSavingAs (const KestrelonApp& app, const juce::String& name) const
    {
        ASSERT_TRUE (clickInEditor (app, saveAsButton));
        ASSERT_TRUE (waitForScreen (app, "save-as-" + name, [this] (const juce::Image& i) { return isVeiled (i); }));
        ASSERT_TRUE (app.pressKey ("ctrl+a"));
        ASSERT_TRUE (app.typeText (name));
    }

    /** A fake xdg-open among the artifacts that writes each target it is given as a line
        of `records`; the program finds it first on its PATH. */
    void useRecordingOpener (KestrelonApp& app, const juce::File& records) const
    {
        const auto bin = artifacts.getChildFile ("bin");
        const auto fake = bin.getChildFile ("xdg-open");
        ASSERT_TRUE (bin.createDirectory());
        ASSERT_TRUE (fake.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + records.getFullPathName() + "'\n", false, false, "\n"));
        ASSERT_TRUE (fake.setExecutePermission (true));
        app.setEnvironmentVariable ("PATH", bin.getFullPathName() + ":"
                                                + juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin"));
    }
};

//==============================================================================
// Keys and quick clicks in the toolbar's dialogs: Return right after the audio setup
// opens leaves the input muted (on screen and in the settings file), Tab cycles
// through "Save Preset As" without losing the typed name, and two clicks on its "Ok"
// that reach the program together save one preset.
TEST_F (DialogsEndToEnd, KeysAndQuickClicksInTheToolbarsDialogs)
{
    {
        auto settings = openSettings();
        setProbeAsAudioDevice (settings);
        settings.removeValue ("shouldMuteInput");   // muted, as on a first start
        ASSERT_TRUE (settings.save());
    }

    const auto isMuted = [this] (const juce::Image& image)
    {
        const auto notice = editorPixel (image, noticeFill);
        return notice.getRed() > 200 && notice.getGreen() < 90 && notice.getBlue() < 90;
    };

    auto app = makeApp();
    ASSERT_TRUE (startWithEditor (app));
    ASSERT_TRUE (waitForScreen (app, "start", isMuted)) << "no input-muted notice";

    ASSERT_TRUE (clickInEditor (app, noticeFill));
    ASSERT_TRUE (waitForScreen (app, "audio-setup", [this] (const juce::Image& i) { return isVeiled (i); }));
    ASSERT_TRUE (app.pressKey ("Return"));
    ASSERT_TRUE (app.pressKey ("Escape"));
    ASSERT_TRUE (waitForScreen (app, "audio-setup-closed", [this] (const juce::Image& i) { return isUnveiled (i); }));
    ASSERT_TRUE (waitForEventsHandled (app, "after-return"));
    EXPECT_TRUE (isMuted (screenshot (app, "still-muted"))) << "Return in the audio setup switched muting off";

    // Name, "Ok", "Cancel", name again: the fourth Tab reaches "Ok".
    startSavingAs (app, "Kept");

    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE (app.pressKey ("Tab"));

    ASSERT_TRUE (app.pressKey ("Return"));
    EXPECT_TRUE (waitUntil ([&] { return userPresetFiles().contains ("Kept.kstl_preset"); }, waitMs))
        << "the typed name was lost";
    ASSERT_TRUE (waitForScreen (app, "saved-kept", [this] (const juce::Image& i) { return isUnveiled (i); }));

    startSavingAs (app, "Twice");
    ASSERT_TRUE (clickInEditorTogether (app, { saveAsOk, saveAsOk }));
    EXPECT_TRUE (waitUntil ([&] { return userPresetFiles().contains ("Twice.kstl_preset"); }, waitMs));
    ASSERT_TRUE (waitForScreen (app, "saved-twice", [this] (const juce::Image& i) { return isUnveiled (i); }));
    ASSERT_TRUE (waitForEventsHandled (app, "after-twice"));
    EXPECT_EQ (userPresetFiles().joinIntoString (", "), "Kept.kstl_preset, Twice.kstl_preset");

    ASSERT_TRUE (quitCleanly (app));
    EXPECT_TRUE (openSettings().getBoolValue ("shouldMuteInput", false)) << "the settings file says the input is let through";
}

//==============================================================================
// The About box's link opens nothing on a Return right after the box opens; Tab takes
// the focus to the link, inside the box, where Return opens the site. Then the side
// panel: a click on the window's title bar, and Escape still closes it.
TEST_F (DialogsEndToEnd, KeysInTheAboutBoxAndEscapeAfterATitleBarClick)
{
    ASSERT_TRUE (saveProbeAsAudioDevice());

    auto app = makeApp();
    const auto opened = artifacts.getChildFile ("opened.txt");
    useRecordingOpener (app, opened);
    ASSERT_TRUE (startWithEditor (app));
    ASSERT_TRUE (waitForScreen (app, "start", [this] (const juce::Image& i) { return editorPixel (i, emptyToolbarSpot) == toolbarColour; }));

    const auto openMenu = [&] (const juce::String& name)
    {
        ASSERT_TRUE (clickInEditor (app, menuButton));
        ASSERT_TRUE (waitForScreen (app, name, [this] (const juce::Image& i) { return isMenuOpen (i); }));
    };

    const auto openAboutBox = [&] (const juce::String& name)
    {
        openMenu (name + "-menu");
        ASSERT_TRUE (clickInEditor (app, menuRow (aboutRow)));
        ASSERT_TRUE (waitForScreen (app, name, [this] (const juce::Image& i) { return isAboutBoxOpen (i); }));
    };

    openAboutBox ("about");
    ASSERT_TRUE (app.pressKey ("Return"));
    ASSERT_TRUE (app.pressKey ("Escape"));
    ASSERT_TRUE (waitForScreen (app, "about-closed", [this] (const juce::Image& i) { return isUnveiled (i); }));

    openAboutBox ("about-again");
    ASSERT_TRUE (app.pressKey ("Tab"));
    ASSERT_TRUE (app.pressKey ("Return"));
    EXPECT_TRUE (waitUntil ([&] { return opened.existsAsFile(); }, waitMs)) << "Return on the link opened nothing";
    EXPECT_TRUE (waitForScreen (app, "about-after-tab", [this] (const juce::Image& i) { return isAboutBoxOpen (i); }))
        << "Tab took the focus out of the about box";
    ASSERT_TRUE (app.pressKey ("Escape"));
    ASSERT_TRUE (waitForScreen (app, "about-closed-again", [this] (const juce::Image& i) { return isUnveiled (i); }));

    // The opening that Return on the link started came well after any the first
    // Return could have started.
    const auto targets = juce::StringArray::fromLines (opened.loadFileAsString().trim());
    EXPECT_EQ (targets.size(), 1) << "Return right after the box opened opened the site: " << targets.joinIntoString (", ");
    EXPECT_TRUE (targets[0].startsWith ("http")) << targets[0];

    // The title bar lies above the editor, inside the window's border.
    const auto border = editorOrigin.x;
    const juce::Point<int> titleBar { border + editorWidth / 2, border + (editorOrigin.y - border) / 2 };

    openMenu ("menu");
    ASSERT_TRUE (app.clickMouse (titleBar));
    ASSERT_TRUE (app.pressKey ("Escape"));
    EXPECT_TRUE (waitForScreen (app, "menu-closed", [this] (const juce::Image& i)
    {
        return ! isMenuOpen (i) && editorPixel (i, emptyToolbarSpot) == toolbarColour;
    })) << "Escape after a click on the title bar left the side panel open";

    EXPECT_TRUE (quitCleanly (app));
}
} // namespace
} // namespace kestrelon::e2e
