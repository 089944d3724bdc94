#include "EditorPlaces.h"
#include "EndToEndFixture.h"
#include "FilterState.h"
#include "SoundChecks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kestrelon::e2e
{
namespace
{
constexpr const char* probeName = "e2e-editor-probe";

// A drag of this many pixels upwards turns a knob by this share of its range
// (the framework's 250 pixels for the whole travel).
constexpr int dragPixels = 50;
constexpr float dragShare = 50.0f / 250.0f;

class EditorEndToEnd : public EndToEndFixture
{
protected:
    void SetUp() override
    {
        setUpRig ("editor", probeName);
    }

    /** Plays the tone through the program; the RMS level of what came back. */
    float playTone()
    {
        const auto tone = makeTone (sampleRate);
        const auto recording = playThroughProgram (tone, tone.getNumSamples() + sampleRate / 4);
        return recording.getRMSLevel (0, 0, recording.getNumSamples());
    }
};

// With "blend" at 0 the output is the input times "level" / 50, so turning the
// level knob must change the output's level by exactly the parameter's ratio.
TEST_F (EditorEndToEnd, PedalFaceShowsAndADraggedKnobChangesTheParameterAndTheSound)
{
    constexpr float levelBefore = 0.4f;

    {
        auto settings = openSettings();
        setEarlierRun (settings, { { "blend", 0.0f }, { "level", levelBefore } }, { 40, 40 });
        ASSERT_TRUE (settings.save());
    }

    auto app = makeApp();
    ASSERT_TRUE (startWithEditor (app));

    const auto levelBeforeDrag = playTone();
    EXPECT_TRUE (app.saveScreenshot (artifacts.getChildFile ("editor-window.png")));

    const auto knob = editorOrigin + levelKnobCentre;
    ASSERT_TRUE (app.dragMouse (knob, knob.translated (0, -dragPixels)));
    ASSERT_TRUE (waitForEventsHandled (app, "after-drag"));

    const auto levelAfterDrag = playTone();
    EXPECT_TRUE (app.saveScreenshot (artifacts.getChildFile ("editor-window-after-drag.png")));

    EXPECT_TRUE (quitCleanly (app));

    const auto stored = readFilterState (openSettings().getValue ("filterState"));
    const auto levelAfter = stored.at ("level");
    EXPECT_NEAR (levelAfter, levelBefore + dragShare, 0.021f) << "the drag did not turn the level knob as far as it went";
    EXPECT_FLOAT_EQ (stored.at ("blend"), 0.0f);

    std::cout << "level " << levelBefore << " -> " << levelAfter << ", output RMS "
              << levelBeforeDrag << " -> " << levelAfterDrag << "\n";

    ASSERT_GT (levelBeforeDrag, 0.01f) << "no sound came through before the drag";
    EXPECT_NEAR (levelAfterDrag / levelBeforeDrag, levelAfter / levelBefore, 0.01f)
        << "the output did not follow the knob";
}
} // namespace
} // namespace kestrelon::e2e
