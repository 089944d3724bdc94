#include "EditorPlaces.h"
#include "EndToEndFixture.h"
#include "FilterState.h"
#include "SoundChecks.h"

#include <juce_graphics/juce_graphics.h>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace kestrelon::e2e
{
namespace
{
constexpr const char* probeName = "e2e-toolbar-probe";

// Places in the editor: the toolbar's buttons at 973 x 30 (besides the menu, save as
// and notice buttons of EditorPlaces.h).
const juce::Point<int> previousButton { 337, 15 };
const juce::Point<int> nextButton { 635, 15 };
const juce::Point<int> undoButton { 211, 15 };
const juce::Point<int> redoButton { 250, 15 };
const juce::Point<int> deleteButton { 689, 15 };

// The audio setup panel's toggle, from the panel's top-left corner.
const juce::Point<int> muteToggle { 175 + 12, 12 + 12 };

// "blend" at 0: the output is the input times "level" / 50, so levels can be compared.
const std::map<juce::String, float> startValues { { "blend", 0.0f }, { "level", 0.4f } };
constexpr int dragPixels = 50;

bool isRed (juce::Colour c)
{
    return c.getRed() > 200 && c.getGreen() < 90 && c.getBlue() < 90;
}

class ToolbarEndToEnd : public EndToEndFixture
{
protected:
    void SetUp() override
    {
        setUpRig ("toolbar", probeName);
        tone = makeTone (sampleRate);
    }

    /** Plays the tone through the program and returns what came back, also kept as a file. */
    juce::AudioBuffer<float> playTone (const juce::String& name)
    {
        auto recording = playThroughProgram (tone, tone.getNumSamples() + sampleRate / 4);
        writeWav (artifacts.getChildFile (name + ".wav"), recording, sampleRate);
        return recording;
    }

    static float rmsOf (const juce::AudioBuffer<float>& recording)
    {
        return recording.getRMSLevel (0, 0, recording.getNumSamples());
    }

    /** True while an overlay dialog's grey veil lies over the editor. */
    bool isVeiled (const juce::Image& image) const
    {
        return editorPixel (image, emptyToolbarSpot).getBrightness() > toolbarColour.getBrightness();
    }

    /** Where the audio setup panel's content starts, in editor coordinates, while the
        dialog is open: drawn in the editor's background colour, it is the only area of
        that colour the dialog's veil leaves. */
    std::optional<juce::Point<int>> findAudioSetupPanel (const juce::Image& image) const
    {
        if (! isVeiled (image))
            return {};

        const auto rowY = editorHeight / 2;

        for (int x = 0; x < editorWidth; ++x)
        {
            if (editorPixel (image, { x, rowY }) != editorBackground)
                continue;

            for (int y = 0; y < editorHeight; ++y)
                if (editorPixel (image, { x + 3, y }) == editorBackground)
                    return juce::Point<int> { x, y };
        }

        return {};
    }

    juce::AudioBuffer<float> tone;
};

TEST_F (ToolbarEndToEnd, NoticeAudioSetupUndoRedoPresetsAndSidePanelByMouseAndKeyboard)
{
    // A user's earlier run: the probe as the device, the input muted (no flag stored).
    {
        auto settings = openSettings();
        setEarlierRun (settings, startValues, { 40, 40 });
        settings.removeValue ("shouldMuteInput");
        ASSERT_TRUE (settings.save());
    }

    // The sound to expect once the input is let through.
    const auto rendered = renderLikeTheProgram (tone, startValues);
    ASSERT_EQ (rendered.getNumChannels(), 2);

    auto app = makeApp();
    ASSERT_TRUE (startWithEditor (app));

    // At start the input is muted, and the toolbar says so in red.
    const auto muted = playTone ("muted");
    EXPECT_LE (muted.getMagnitude (0, muted.getNumSamples()), mutedCeiling) << "the input came through while muted";
    EXPECT_TRUE (isRed (editorPixel (screenshot (app, "toolbar-start"), noticeFill))) << "no input-muted notice";

    // The notice opens the audio setup; its toggle lets the input through.
    ASSERT_TRUE (clickInEditor (app, noticeFill));
    std::optional<juce::Point<int>> panel;
    EXPECT_TRUE (waitUntil ([&] { return (panel = findAudioSetupPanel (screenshot (app, "audio-setup-open"))).has_value(); }, 10000))
        << "no audio setup dialog";
    ASSERT_TRUE (panel.has_value());
    std::cout << "audio setup panel at " << panel->toString() << "\n";

    ASSERT_TRUE (clickInEditor (app, *panel + muteToggle));
    EXPECT_TRUE (waitUntil ([&] { return ! isRed (editorPixel (screenshot (app, "audio-setup-unmuted"), noticeFill)); }, 10000))
        << "the notice stayed";

    // Written before quitting. (That the program writes it itself, not only through
    // the file's own delayed save, the holder's unit test shows without a clock.)
    EXPECT_TRUE (waitUntil ([&] { return ! openSettings().getBoolValue ("shouldMuteInput", true); }, connectTimeoutMs))
        << "the unmuted input was not written to the settings file";

    ASSERT_TRUE (app.pressKey ("Escape"));
    EXPECT_TRUE (waitUntil ([&] { return ! isVeiled (screenshot (app, "notice-gone")); }, 10000))
        << "Escape did not close the audio setup: the editor is still veiled";

    const auto unmuted = playTone ("unmuted");
    const auto comparison = compareWithRender (unmuted, rendered, tone.getNumSamples());
    std::cout << "unmuted: latency " << comparison.latency << ", largest difference " << comparison.maxError << "\n";
    EXPECT_LE (comparison.maxError, renderTolerance) << "the input was not heard as rendered";
    const auto levelAtStart = rmsOf (unmuted);
    ASSERT_GT (levelAtStart, 0.01f);

    // A knob turned by the mouse; undo brings the level back, redo turns it again.
    // Each tone plays once the program has handled what the mouse did.
    const auto knob = editorOrigin + levelKnobCentre;
    ASSERT_TRUE (app.dragMouse (knob, knob.translated (0, -dragPixels)));
    ASSERT_TRUE (waitForEventsHandled (app, "after-drag"));
    const auto levelAfterDrag = rmsOf (playTone ("after-drag"));

    ASSERT_TRUE (clickInEditor (app, undoButton));
    ASSERT_TRUE (waitForEventsHandled (app, "after-undo"));
    const auto levelAfterUndo = rmsOf (playTone ("after-undo"));

    ASSERT_TRUE (clickInEditor (app, redoButton));
    ASSERT_TRUE (waitForEventsHandled (app, "after-redo"));
    const auto levelAfterRedo = rmsOf (playTone ("after-redo"));

    std::cout << "output RMS: start " << levelAtStart << ", dragged " << levelAfterDrag
              << ", undone " << levelAfterUndo << ", redone " << levelAfterRedo << "\n";
    EXPECT_NEAR (levelAfterDrag / levelAtStart, 1.5f, 0.06f) << "the drag did not turn the level knob";
    EXPECT_NEAR (levelAfterUndo / levelAtStart, 1.0f, 0.01f) << "undo did not restore the level";
    EXPECT_NEAR (levelAfterRedo / levelAfterDrag, 1.0f, 0.01f) << "redo did not turn it again";

    // "Save preset as", the name typed at the keyboard: a user preset file in the
    // documents folder of the test's home, and the selector shows it.
    ASSERT_TRUE (clickInEditor (app, saveAsButton));
    EXPECT_TRUE (waitUntil ([&] { return isVeiled (screenshot (app, "save-as-open")); }, 10000)) << "no name dialog";
    ASSERT_TRUE (app.pressKey ("ctrl+a"));
    ASSERT_TRUE (app.typeText ("Fat Bass"));
    screenshot (app, "save-as-typed");
    ASSERT_TRUE (app.pressKey ("Tab"));
    ASSERT_TRUE (app.pressKey ("Return"));

    const auto presetFile = sandbox->getRoot().getChildFile ("home/Documents/Vexmora/Plugin_Presets/Vexmora-Kestrelon/User")
                                              .getChildFile ("Fat Bass.kstl_preset");
    EXPECT_TRUE (waitUntil ([&] { return presetFile.existsAsFile(); }, 10000)) << presetFile.getFullPathName();
    EXPECT_TRUE (waitUntil ([&] { return ! isVeiled (screenshot (app, "saved-fat-bass")); }, 10000));

    // Previous steps to the built-in default preset, next back to "Fat Bass".
    ASSERT_TRUE (clickInEditor (app, previousButton));
    ASSERT_TRUE (waitForEventsHandled (app, "previous"));
    const auto levelOnPrevious = rmsOf (playTone ("previous"));
    ASSERT_TRUE (clickInEditor (app, nextButton));
    ASSERT_TRUE (waitForEventsHandled (app, "next"));
    const auto levelOnNext = rmsOf (playTone ("next"));

    std::cout << "output RMS: previous preset " << levelOnPrevious << ", next " << levelOnNext << "\n";
    EXPECT_GT (std::abs (levelOnPrevious / levelAfterRedo - 1.0f), 0.05f) << "previous did not change the sound";
    EXPECT_NEAR (levelOnNext / levelAfterRedo, 1.0f, 0.01f) << "next did not bring back the saved preset";

    // The menu button slides the side panel in, dimming the rest; Escape closes it.
    ASSERT_TRUE (clickInEditor (app, menuButton));
    EXPECT_TRUE (waitUntil ([&]
    {
        const auto image = screenshot (app, "side-panel-open");
        return editorPixel (image, insideSidePanel) == menuBackground
            && editorPixel (image, sidePanelInnerEdge) == menuBackground
            && editorPixel (image, emptyToolbarSpot).getBrightness() < toolbarColour.getBrightness() * 0.7f;
    }, 10000)) << "the side panel did not open over a dimmed editor";

    ASSERT_TRUE (app.pressKey ("Escape"));
    EXPECT_TRUE (waitUntil ([&]
    {
        const auto image = screenshot (app, "side-panel-closed");
        return editorPixel (image, insideSidePanel) != menuBackground
            && editorPixel (image, emptyToolbarSpot) == toolbarColour;
    }, 10000)) << "Escape did not close the side panel";

    EXPECT_TRUE (quitCleanly (app));

    EXPECT_FALSE (openSettings().getBoolValue ("shouldMuteInput", true));
}
// Three clicks that reach the program together (as they reach a busy message thread)
// open their trigger's dialog once: one veil, and Escape leaves nothing behind it.
TEST_F (ToolbarEndToEnd, ClicksArrivingTogetherOpenOneDialog)
{
    {
        auto settings = openSettings();
        setProbeAsAudioDevice (settings);
        settings.removeValue ("shouldMuteInput");
        ASSERT_TRUE (settings.save());
    }

    auto app = makeApp();
    ASSERT_TRUE (startWithEditor (app));
    ASSERT_TRUE (waitUntil ([&] { return isRed (editorPixel (screenshot (app, "start"), noticeFill)); }, 10000));

    const auto oneVeil = toolbarColour.overlaidWith (juce::Colour (0x40808080));
    const auto isOneVeil = [oneVeil] (juce::Colour c)
    {
        return std::abs (c.getRed() - oneVeil.getRed()) <= 2 && std::abs (c.getGreen() - oneVeil.getGreen()) <= 2
            && std::abs (c.getBlue() - oneVeil.getBlue()) <= 2;
    };

    const auto clickThreeTimesAtOnce = [&] (juce::Point<int> button, const juce::String& name)
    {
        ASSERT_TRUE (clickInEditorTogether (app, { button, button, button }));

        // Settled once two screenshots in a row agree.
        juce::Colour seen;
        EXPECT_TRUE (waitUntil ([&]
        {
            const auto image = screenshot (app, name);
            const auto now = editorPixel (image, emptyToolbarSpot);
            const auto settled = isVeiled (image) && now == seen;
            seen = now;
            return settled;
        }, 10000)) << name << ": no dialog";
        EXPECT_TRUE (isOneVeil (seen)) << name << ": the toolbar under the veil is " << seen.toDisplayString (false)
                                       << ", one veil gives " << oneVeil.toDisplayString (false);

        ASSERT_TRUE (app.pressKey ("Escape"));
        EXPECT_TRUE (waitUntil ([&] { return ! isVeiled (screenshot (app, name + "-closed")); }, 10000))
            << name << ": another dialog lay under the one Escape closed";
    };

    clickThreeTimesAtOnce (saveAsButton, "save-as");
    clickThreeTimesAtOnce (noticeFill, "notice");

    // Delete asks about a user preset: one saved first.
    ASSERT_TRUE (clickInEditor (app, saveAsButton));
    ASSERT_TRUE (waitUntil ([&] { return isVeiled (screenshot (app, "save-mine")); }, 10000));
    ASSERT_TRUE (app.pressKey ("ctrl+a"));
    ASSERT_TRUE (app.typeText ("Mine"));
    ASSERT_TRUE (app.pressKey ("Tab"));
    ASSERT_TRUE (app.pressKey ("Return"));
    ASSERT_TRUE (waitUntil ([&] { return ! isVeiled (screenshot (app, "saved-mine")); }, 10000));

    clickThreeTimesAtOnce (deleteButton, "delete");

    EXPECT_TRUE (quitCleanly (app));
}
} // namespace
} // namespace kestrelon::e2e
