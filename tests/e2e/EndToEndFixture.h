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
    /** Starts the rig; a failure to start is a fatal failure of the test. */
    void setUpRig (const juce::String& testName, int sampleRate, int period, const juce::String& probeName);

    /** How the tests read and write the program's settings file: XML, saved at once. */
    static juce::PropertiesFile::Options settingsOptions();

    juce::File artifacts;
    std::unique_ptr<VirtualDisplay> display;
    std::unique_ptr<JackServer> jack;
    std::unique_ptr<JackProbe> probe;
    std::unique_ptr<Sandbox> sandbox;
};
} // namespace kestrelon::e2e
