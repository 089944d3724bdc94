#pragma once

#include "E2eEnvironment.h"
#include "JackProbe.h"

#include <gtest/gtest.h>

#include <memory>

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

    juce::File artifacts;
    std::unique_ptr<VirtualDisplay> display;
    std::unique_ptr<JackServer> jack;
    std::unique_ptr<JackProbe> probe;
    std::unique_ptr<Sandbox> sandbox;

private:
    juce::String probeClientName;
};
} // namespace kestrelon::e2e
