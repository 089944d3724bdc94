#include "EditorPlaces.h"
#include "EndToEndFixture.h"
#include "FilterState.h"

#include "platform/SafeXmlReader.h"

#include <juce_graphics/juce_graphics.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace kestrelon::e2e
{
namespace
{
constexpr const char* probeName = "e2e-presets-probe";

// Places in the editor: the toolbar's buttons at 973 x 30, and the preset selector
// with its star in the leftmost 20 pixels.
const juce::Point<int> saveButton { 107, 15 };
const juce::Point<int> nextButton { 635, 15 };
const juce::Point<int> presetSelector { 486, 15 };
const juce::Rectangle<int> selectorStar { 356, 2, 20, 26 };

const juce::Colour starColour { 0xff6ab2f2 };
constexpr int dragPixels = 50;

bool isClose (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) < 24 && std::abs (a.getGreen() - b.getGreen()) < 24
        && std::abs (a.getBlue() - b.getBlue()) < 24;
}

class PresetsEndToEnd : public EndToEndFixture
{
protected:
    void SetUp() override
    {
        setUpRig ("presets", probeName);
        ASSERT_TRUE (saveProbeAsAudioDevice());
        userFolder = sandbox->getRoot().getChildFile ("home/Documents/Vexmora/Plugin_Presets/Vexmora-Kestrelon/User");
        ASSERT_TRUE (userFolder.createDirectory().wasOk());
    }

    /** A user preset file with every parameter, "level" at the value given, bypass off. */
    juce::File writeUserPreset (const juce::String& name, float level) const
    {
        juce::XmlElement preset ("Vexmora-Kestrelon");
        preset.setAttribute ("uid", "{" + name + "}");
        preset.setAttribute ("preset_name", name);

        for (const auto* id : { "in_level", "out_level", "drive", "blend", "bass", "middle", "treble",
                                "presence", "overdrive" })
            preset.setAttribute (id, 0.5);

        preset.setAttribute ("bypass", 0.0);

        preset.setAttribute ("level", level);

        const auto file = userFolder.getChildFile (name + ".kstl_preset");
        EXPECT_TRUE (file.replaceWithText (preset.toString()));
        return file;
    }

    /** True while an overlay dialog's grey veil lies over the editor. */
    bool isVeiled (const juce::Image& image) const
    {
        return editorPixel (image, emptyToolbarSpot).getBrightness() > toolbarColour.getBrightness();
    }

    /** True while the selector shows its star for unsaved changes. */
    bool showsStar (const juce::Image& image) const
    {
        for (int y = selectorStar.getY(); y < selectorStar.getBottom(); ++y)
            for (int x = selectorStar.getX(); x < selectorStar.getRight(); ++x)
                if (isClose (editorPixel (image, { x, y }), starColour))
                    return true;

        return false;
    }

    /** Turns the level knob with the mouse and waits until the star shows. */
    ::testing::AssertionResult turnTheLevelKnob (const KestrelonApp& app)
    {
        const auto knob = editorOrigin + levelKnobCentre;

        if (! app.dragMouse (knob, knob.translated (0, -dragPixels)))
            return ::testing::AssertionFailure() << "the knob could not be dragged";

        if (! waitUntil ([&] { return showsStar (screenshot (app, "turned")); }, 10000))
            return ::testing::AssertionFailure() << "no star after the knob was turned; see turned.png";

        return ::testing::AssertionSuccess();
    }

    /** The current preset's uid that the settings file holds now. */
    juce::String storedPresetUid() const
    {
        return readPresetUid (openSettings().getValue ("filterState"));
    }

    /** The uid in a preset file; empty when it cannot be read. */
    static juce::String uidIn (const juce::File& presetFile)
    {
        const auto xml = cmn::SafeXmlReader::parseFile (presetFile);
        return xml != nullptr ? xml->getStringAttribute ("uid") : juce::String();
    }

    /** Steps from the built-in preset to the first user preset and turns the level knob. */
    ::testing::AssertionResult changeTheFirstUserPreset (const KestrelonApp& app)
    {
        if (! clickInEditor (app, nextButton))
            return ::testing::AssertionFailure() << "next could not be clicked";

        if (auto handled = waitForEventsHandled (app, "first-user-preset"); ! handled)
            return handled;

        return turnTheLevelKnob (app);
    }

    juce::File userFolder;
};

// The toolbar's Save on a User folder that cannot be written (a file stands where it
// was) tells the player in the window's message, and the changes stay unsaved.
TEST_F (PresetsEndToEnd, SaveOnAFolderThatCannotBeWrittenSaysSoAndKeepsTheChanges)
{
    const auto alpha = writeUserPreset ("Alpha", 0.3f);
    const auto alphaBytes = alpha.loadFileAsString();

    auto app = makeApp();
    ASSERT_TRUE (startWithEditor (app));

    // From the built-in preset to Alpha, then a change.
    ASSERT_TRUE (clickInEditor (app, nextButton));
    ASSERT_TRUE (waitForEventsHandled (app, "alpha"));
    ASSERT_TRUE (turnTheLevelKnob (app));

    const auto moved = userFolder.getSiblingFile ("User moved");
    ASSERT_TRUE (userFolder.moveFileTo (moved));
    ASSERT_TRUE (userFolder.replaceWithText ("not a folder"));

    ASSERT_TRUE (clickInEditor (app, saveButton));
    EXPECT_TRUE (waitUntil ([&] { return isVeiled (screenshot (app, "save-failed")); }, 10000))
        << "the failed save showed no message";

    ASSERT_TRUE (app.pressKey ("Escape"));
    EXPECT_TRUE (waitUntil ([&] { return ! isVeiled (screenshot (app, "message-closed")); }, 10000));
    EXPECT_TRUE (showsStar (screenshot (app, "still-changed"))) << "the changes no longer show as unsaved";
    EXPECT_EQ (moved.getChildFile ("Alpha.kstl_preset").loadFileAsString(), alphaBytes);

    EXPECT_TRUE (quitCleanly (app));
}

// A click on the selector leaves it the keyboard focus, also once its list has been
// closed again: with unsaved changes an arrow key asks about them instead of
// loading the next preset.
TEST_F (PresetsEndToEnd, AnArrowKeyInTheSelectorAsksBeforeDroppingChanges)
{
    writeUserPreset ("Alpha", 0.3f);
    writeUserPreset ("Bravo", 0.6f);

    auto app = makeApp();
    ASSERT_TRUE (startWithEditor (app));
    ASSERT_TRUE (turnTheLevelKnob (app));

    ASSERT_TRUE (clickInEditor (app, presetSelector));
    ASSERT_TRUE (waitUntil ([&] { return app.isWindowShowing ("menu"); }, 10000)) << "the list did not open";
    ASSERT_TRUE (app.pressKey ("Escape"));
    ASSERT_TRUE (waitUntil ([&] { return ! app.isWindowShowing ("menu"); }, 10000)) << "the list did not close";

    ASSERT_TRUE (app.pressKey ("Down"));
    EXPECT_TRUE (waitUntil ([&] { return isVeiled (screenshot (app, "asked")); }, 10000))
        << "the arrow key changed the preset without asking";

    // Cancel: the changes stay.
    ASSERT_TRUE (app.pressKey ("Escape"));
    EXPECT_TRUE (waitUntil ([&] { return ! isVeiled (screenshot (app, "question-closed")); }, 10000));
    EXPECT_TRUE (showsStar (screenshot (app, "still-changed"))) << "the changes were dropped";

    EXPECT_TRUE (quitCleanly (app));
}
// A new preset made with Save As reaches the settings file as soon as a knob change
// would, so a kill right after restarts on it, unchanged, and not on the preset before
// it with the new one's values.
TEST_F (PresetsEndToEnd, AKillAfterSaveAsRestartsOnTheNewPreset)
{
    writeUserPreset ("Alpha", 0.3f);

    {
        // This run has no audio device: a JACK client killed on the rig's server would
        // hang that server for the run after it. The message saying so goes first.
        const auto alsaConfig = sandbox->getRoot().getChildFile ("alsa.conf");
        ASSERT_TRUE (alsaConfig.create().wasOk());

        auto app = makeApp ("before-kill");
        app.setEnvironmentVariable ("ALSA_CONFIG_PATH", alsaConfig.getFullPathName());
        app.setEnvironmentVariable ("JACK_DEFAULT_SERVER", "kestrelon-e2e-no-server-" + juce::String (::getpid()));
        app.setEnvironmentVariable ("JACK_NO_START_SERVER", "1");
        ASSERT_TRUE (startProgram (app));
        ASSERT_TRUE (findEditor (app));
        ASSERT_TRUE (waitUntil ([&] { return isVeiled (screenshot (app, "no-device")); }, 30000)) << "no message";
        ASSERT_TRUE (app.pressKey ("Escape"));
        ASSERT_TRUE (waitUntil ([&] { return ! isVeiled (screenshot (app, "message-closed")); }, 10000));

        ASSERT_TRUE (changeTheFirstUserPreset (app));

        ASSERT_TRUE (clickInEditor (app, saveAsButton));
        ASSERT_TRUE (waitUntil ([&] { return isVeiled (screenshot (app, "save-as")); }, 10000)) << "no name dialog";
        ASSERT_TRUE (app.pressKey ("ctrl+a"));
        ASSERT_TRUE (app.typeText ("AfterKill"));
        ASSERT_TRUE (app.pressKey ("Tab"));
        ASSERT_TRUE (app.pressKey ("Return"));

        const auto afterKill = userFolder.getChildFile ("AfterKill.kstl_preset");
        ASSERT_TRUE (waitUntil ([&] { return afterKill.existsAsFile(); }, 10000)) << "Save As wrote no file";
        const auto uid = uidIn (afterKill);
        ASSERT_TRUE (uid.isNotEmpty());

        EXPECT_TRUE (waitUntil ([&] { return storedPresetUid() == uid; }, 10000))
            << "the settings file still names " << storedPresetUid() << " after Save As";
        app.kill();
    }

    auto app = makeApp ("after-kill");
    ASSERT_TRUE (startWithEditor (app));
    ASSERT_TRUE (waitForEventsHandled (app, "after-kill"));
    EXPECT_FALSE (showsStar (screenshot (app, "after-kill"))) << "the restart shows a preset with changes";
    ASSERT_TRUE (quitCleanly (app));
    EXPECT_EQ (storedPresetUid(), uidIn (userFolder.getChildFile ("AfterKill.kstl_preset")));
}

// A change kept over a restart shows the star, and Save, enabled with it, writes it.
TEST_F (PresetsEndToEnd, AChangeKeptOverARestartIsSavedWithSave)
{
    const auto alpha = writeUserPreset ("Alpha", 0.3f);
    const auto alphaBytes = alpha.loadFileAsString();

    {
        auto app = makeApp ("changed");
        ASSERT_TRUE (startWithEditor (app));
        ASSERT_TRUE (changeTheFirstUserPreset (app));
        ASSERT_TRUE (quitCleanly (app));
    }

    auto app = makeApp ("restarted");
    ASSERT_TRUE (startWithEditor (app));
    ASSERT_TRUE (waitUntil ([&] { return showsStar (screenshot (app, "restarted")); }, 10000))
        << "the kept change shows no star";

    ASSERT_TRUE (clickInEditor (app, saveButton));
    EXPECT_TRUE (waitUntil ([&] { return alpha.loadFileAsString() != alphaBytes; }, 10000))
        << "Save did not write the preset";
    EXPECT_TRUE (waitUntil ([&] { return ! showsStar (screenshot (app, "saved")); }, 10000));
    EXPECT_TRUE (quitCleanly (app));
}
} // namespace
} // namespace kestrelon::e2e
