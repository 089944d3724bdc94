#pragma once

#include "E2eEnvironment.h"
#include "JackProbe.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kestrelon::e2e
{
/** What every end-to-end test runs on: a private X server, a JACK server with the
    dummy driver, our probe client on it and a sandbox home, all logging into the
    test's artifact folder under the build folder. */
class EndToEndFixture : public ::testing::Test
{
protected:
    // Generous for a sanitizer build on a busy two-core machine; every wait polls and
    // returns as soon as its condition holds.
    static constexpr int startTimeoutMs = 60000;
    static constexpr int connectTimeoutMs = 30000;

    /** Starts the rig; a failure to start is a fatal failure of the test. */
    void setUpRig (const juce::String& testName, int sampleRate, int period, const juce::String& probeName);

    /** The program's settings file in the sandbox, as the tests read and write it: XML,
        saved only when the test calls save(). */
    juce::PropertiesFile openSettings() const;

    /** Writes what a user's earlier run leaves in the settings: the probe as the audio
        device for input and output, and input muting off. */
    void setProbeAsAudioDevice (juce::PropertiesFile& settings) const;

    /** The same, for a test that needs nothing else stored; false when the file could
        not be written. */
    bool saveProbeAsAudioDevice() const;

    /** Starts the program, waits for its window and for it to connect itself to the
        probe; says which step failed. */
    ::testing::AssertionResult startConnectedToProbe (KestrelonApp& app) const;

    /** Plays the signal into the program through the probe (once the program is
        connected to it) and records as many frames of its output. */
    juce::AudioBuffer<float> playThroughProgram (const juce::AudioBuffer<float>& signal, int framesToRecord);

    /** Finds the editor of the given size in the program's window, which frames it with
        a border and a title bar, and keeps its top-left corner in editorOrigin. */
    ::testing::AssertionResult findEditor (const KestrelonApp& app, int editorWidth, int editorHeight);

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
