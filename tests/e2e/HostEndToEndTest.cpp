#include "EndToEndFixture.h"
#include "FilterState.h"
#include "SoundChecks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kestrelon::e2e
{
namespace
{
constexpr const char* probeName = "e2e-probe";

/** Parameter values far from the defaults (normalised), for every parameter
    but "bypass", which the sound check needs off. */
const std::map<juce::String, float> soundValues {
    { "in_level", 0.70f }, { "bypass", 0.0f }, { "out_level", 0.80f },
    { "drive", 0.70f }, { "blend", 0.80f }, { "bass", 0.65f }, { "middle", 0.35f },
    { "treble", 0.60f }, { "presence", 0.20f }, { "overdrive", 0.30f }, { "level", 0.45f }
};

//==============================================================================
/** A bass line on the left (E1, A1, D2, G2 plucks with four harmonics) and a
    slow sweep on the right, so a swapped or lost channel shows. A second of
    silence comes first: a program that has only just started may still be
    ramping its parameters to the restored values. */
juce::AudioBuffer<float> makeTestSignal()
{
    constexpr auto sampleRate = EndToEndFixture::sampleRate;
    const auto lead = sampleRate, body = sampleRate * 6 / 5;
    juce::AudioBuffer<float> signal (2, lead + body);
    signal.clear();

    const double notes[] = { 41.2, 55.0, 73.4, 98.0 };
    const auto noteLength = body / 4;

    for (int n = 0; n < body; ++n)
    {
        const auto t = (double) (n % noteLength) / sampleRate;
        const auto f = notes[n / noteLength];
        double left = 0.0;

        for (int k = 1; k <= 4; ++k)
            left += std::sin (juce::MathConstants<double>::twoPi * f * k * t) / k;

        const auto sweepPhase = juce::MathConstants<double>::twoPi * (40.0 * n + 150.0 * n * n / body) / sampleRate;
        signal.setSample (0, lead + n, (float) (0.35 * std::exp (-3.0 * t) * left));
        signal.setSample (1, lead + n, (float) (0.4 * std::sin (sweepPhase)));
    }

    return signal;
}

//==============================================================================
void expectValues (const std::map<juce::String, float>& actual, const std::map<juce::String, float>& expected)
{
    ASSERT_EQ (actual.size(), expected.size());

    for (const auto& [id, value] : expected)
        EXPECT_NEAR (actual.at (id), value, 0.006f) << id;   // product values snap to whole steps of 0.01
}

//==============================================================================
class HostEndToEnd : public EndToEndFixture
{
protected:
    void SetUp() override
    {
        setUpRig ("host", probeName);
        signal = makeTestSignal();
    }

    /** Plays the test signal through the program and returns what came back. */
    juce::AudioBuffer<float> playThrough()
    {
        return playThroughProgram (signal, signal.getNumSamples() + sampleRate / 2);
    }

    juce::AudioBuffer<float> signal;
};

TEST_F (HostEndToEnd, PlaysLiveLikeTheOfflineRenderMutesAndRestoresItsSettings)
{
    const auto rendered = renderLikeTheProgram (signal, soundValues);
    ASSERT_EQ (rendered.getNumChannels(), 2);

    const auto checkSound = [&] (const juce::AudioBuffer<float>& recording, const char* run)
    {
        writeWav (artifacts.getChildFile (juce::String (run) + "-recording.wav"), recording, sampleRate);
        const auto result = compareWithRender (recording, rendered, signal.getNumSamples());
        std::cout << run << ": latency " << result.latency << " samples, largest difference " << result.maxError << "\n";
        EXPECT_LE (result.maxError, renderTolerance) << run;
        EXPECT_GT (recording.getRMSLevel (0, 0, recording.getNumSamples()), 0.01f) << run;
        return result;
    };

    // First run: a device set-up naming the probe, muting off, parameters and a
    // window position, all written into the settings file as a user's earlier run would.
    {
        auto settings = openSettings();
        setEarlierRun (settings, soundValues, { 200, 150 });
        ASSERT_TRUE (settings.save());
    }

    {
        auto app = makeApp ("first-run");
        ASSERT_TRUE (startProgram (app));
        ASSERT_TRUE (app.isRunning());
        const auto geometry = app.getWindowGeometry();
        EXPECT_EQ (geometry.x, 200);
        EXPECT_EQ (geometry.y, 150);

        checkSound (playThrough(), "first-run");
        EXPECT_TRUE (app.saveScreenshot (artifacts.getChildFile ("host-window.png")));

        // Moved by the user, then ended from outside once the program has taken in the
        // move (an end that comes first would store the place it had).
        EXPECT_TRUE (app.moveWindow (260, 190));
        EXPECT_TRUE (findEditor (app));
        EXPECT_TRUE (waitForEventsHandled (app, "moved"));
        EXPECT_TRUE (quitCleanly (app)) << "SIGTERM did not end the program cleanly";
    }

    {
        auto settings = openSettings();
        EXPECT_EQ (settings.getIntValue ("posX"), 260);
        EXPECT_EQ (settings.getIntValue ("posY"), 190);
        EXPECT_FALSE (settings.getBoolValue ("shouldMuteInput", true));
        const auto setUp = settings.getXmlValue ("audioSetup");
        ASSERT_NE (setUp, nullptr);
        EXPECT_EQ (setUp->getStringAttribute ("audioInputDeviceName"), probeName);
        expectValues (readFilterState (settings.getValue ("filterState")), soundValues);
    }

    // Second run, on what the first one stored: the probe is connected again
    // (device set-up), the input comes through (mute flag) and sounds as rendered
    // (parameters); the window opens where it was left. Closed by its close button.
    {
        auto app = makeApp ("second-run");
        ASSERT_TRUE (startProgram (app));
        ASSERT_TRUE (app.isRunning());
        const auto geometry = app.getWindowGeometry();
        EXPECT_EQ (geometry.x, 260);
        EXPECT_EQ (geometry.y, 190);

        checkSound (playThrough(), "second-run");

        EXPECT_TRUE (app.clickCloseButton());
        EXPECT_EQ (app.waitForExit (exitTimeoutMs), 0) << "the close button did not end the program cleanly";
    }

    // Third run: no mute flag stored, so the input is muted as on a first start;
    // this time with "bypass" on, which must be restored and stored again.
    auto bypassed = soundValues;
    bypassed["bypass"] = 1.0f;
    bypassed["drive"] = 0.25f;

    {
        auto settings = openSettings();
        settings.removeValue ("shouldMuteInput");
        settings.setValue ("filterState", makeFilterState (bypassed));
        ASSERT_TRUE (settings.save());
    }

    {
        auto app = makeApp ("third-run");
        ASSERT_TRUE (startProgram (app));
        ASSERT_TRUE (app.isRunning());

        const auto recording = playThrough();
        writeWav (artifacts.getChildFile ("muted-recording.wav"), recording, sampleRate);
        EXPECT_LE (recording.getMagnitude (0, recording.getNumSamples()), mutedCeiling)
            << "the input reached the output while muted";

        EXPECT_TRUE (quitCleanly (app));
    }

    {
        auto settings = openSettings();
        EXPECT_TRUE (settings.getBoolValue ("shouldMuteInput", false));
        expectValues (readFilterState (settings.getValue ("filterState")), bypassed);
    }

    std::cout << "late JACK cycles reported: " << probe->getNumXruns() << "\n";
}
} // namespace
} // namespace kestrelon::e2e
