#pragma once

#include "E2eEnvironment.h"
#include "JackProbe.h"
#include "SoundChecks.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace kestrelon::e2e
{
/** What every end-to-end test runs on: a private X server, a JACK server with the
    dummy driver, our probe client on it and a sandbox home, all logging into the
    test's artifact folder under the build folder. */
class EndToEndFixture : public ::testing::Test
{
public:
    /** The JACK server's rate and period. */
    static constexpr int sampleRate = 48000;
    static constexpr int period = 256;

protected:
    // Generous for a sanitizer build on a busy two-core machine; every wait polls and
    // returns as soon as its condition holds.
    static constexpr int startTimeoutMs = 60000;
    static constexpr int connectTimeoutMs = 30000;
    static constexpr int exitTimeoutMs = 30000;

    /** Starts the rig, on a screen of the given size; a failure to start is a fatal
        failure of the test. */
    void setUpRig (const juce::String& testName, const juce::String& probeName,
                   juce::Point<int> screenSize = { 1280, 1024 });

    /** The program's settings file in the sandbox, as the tests read and write it: XML,
        saved only when the test calls save(). */
    juce::PropertiesFile openSettings() const;

    /** Writes what a user's earlier run leaves in the settings: the probe as the audio
        device for input and output, and input muting off. */
    void setProbeAsAudioDevice (juce::PropertiesFile& settings) const;

    /** The same, for a test that needs nothing else stored; false when the file could
        not be written. */
    bool saveProbeAsAudioDevice() const;

    /** Writes a user's earlier run with the probe as the audio device: the sound at the
        given values (the others at their defaults) and the window at the position. */
    void setEarlierRun (juce::PropertiesFile& settings, const std::map<juce::String, float>& values,
                        juce::Point<int> windowPosition) const;

    /** The program on the rig, logging into <logName>.log among the artifacts; not
        started yet. */
    KestrelonApp makeApp (const juce::String& logName = "app") const;

    /** Starts the program and waits for its window; says which step failed. */
    ::testing::AssertionResult startProgram (KestrelonApp& app) const;

    /** Starts the program, waits for its window and for it to connect itself to the
        probe; says which step failed. */
    ::testing::AssertionResult startConnectedToProbe (KestrelonApp& app) const;

    /** The same, then finds the editor in the window (findEditor). */
    ::testing::AssertionResult startWithEditor (KestrelonApp& app);

    /** Asks the program to quit as `kill` does (SIGTERM) and waits for it; success once
        it has ended with status 0. */
    ::testing::AssertionResult quitCleanly (KestrelonApp& app) const;

    /** Ends the JACK server as its user would (SIGTERM) with the probe still on it, as a
        player's own client is when the server stops, and waits until it has gone; the
        probe goes with it. */
    void stopServer();

    /** Starts the JACK server again, under the same name, and the probe anew on it (its
        client ended with the old server); says which step failed. */
    ::testing::AssertionResult startServerWithProbe();

    /** Makes the probe anew on the running server, under the same name. */
    ::testing::AssertionResult rejoinProbe();

    /** Plays the short tone (makeShortTone) through the program and measures what comes
        back; nothing when the probe is not there or the server's cycles did not get
        through the tone within connectTimeoutMs. The recording is kept as
        <name>.wav among the artifacts. */
    std::optional<ToneEcho> playShortTone (const juce::String& name);

    /** Plays the short tone again and again until it comes back from the program on both
        channels, at the program's level and frequency, or the time-out passes. */
    ::testing::AssertionResult waitForSoundBack (const juce::String& name, int timeoutMs = startTimeoutMs);

    /** How many times the program has logged the text (its standard error, in
        <logName>.log among the artifacts; "jackd" for the server's). */
    int timesLogged (const juce::String& text, const juce::String& logName = "app") const;

    /** Plays the signal into the program through the probe (once the program is
        connected to it) and records as many frames of its output. */
    juce::AudioBuffer<float> playThroughProgram (const juce::AudioBuffer<float>& signal, int framesToRecord);

    /** The signal rendered offline at the given values, after half a second of silence
        as the live program has heard before it (input.wav and rendered.wav among the
        artifacts); no channels when it could not be rendered. */
    juce::AudioBuffer<float> renderLikeTheProgram (const juce::AudioBuffer<float>& signal,
                                                   const std::map<juce::String, float>& values) const;

    /** Lines a recording of the signal up with its offline render and finds their
        largest difference. */
    static Comparison compareWithRender (const juce::AudioBuffer<float>& recording, const juce::AudioBuffer<float>& rendered,
                                         int signalLength);

    /** Finds the editor at its size on a first start in the program's window, which
        frames it with a border and a title bar, and keeps its top-left corner in
        editorOrigin. */
    ::testing::AssertionResult findEditor (const KestrelonApp& app);

    /** Saves a screenshot of the program's window as <name>.png among the artifacts
        and loads it back for a look at its pixels. */
    juce::Image screenshot (const KestrelonApp& app, const juce::String& name) const;

    /** A pixel of a screenshot, at a point of the editor. */
    juce::Colour editorPixel (const juce::Image& image, juce::Point<int> inEditor) const;

    /** Clicks a point of the editor. */
    bool clickInEditor (const KestrelonApp& app, juce::Point<int> inEditor) const;

    /** Waits until the program has handled every mouse and key event sent to it so far,
        however slowly it runs: the pointer goes to an empty stretch of the toolbar, then
        onto the toolbar's menu button, which lights up under it only once the program
        has handled everything sent before. The last look is kept as <name>.png. */
    ::testing::AssertionResult waitForEventsHandled (const KestrelonApp& app, const juce::String& name) const;

    /** Clicks points of the editor so that the clicks reach the program together. */
    bool clickInEditorTogether (KestrelonApp& app, std::vector<juce::Point<int>> inEditor) const;

    juce::File artifacts;
    std::unique_ptr<VirtualDisplay> display;
    std::unique_ptr<JackServer> jack;
    std::unique_ptr<JackProbe> probe;
    std::unique_ptr<Sandbox> sandbox;

    /** The editor's top-left corner in the window, once findEditor() has found it. */
    juce::Point<int> editorOrigin;

private:
    juce::String probeClientName;
};
} // namespace kestrelon::e2e
