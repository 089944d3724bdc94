#include "EndToEndFixture.h"

namespace kestrelon::e2e
{
void EndToEndFixture::setUpRig (const juce::String& testName, int sampleRate, int period, const juce::String& probeName)
{
    artifacts = getArtifactFolder (testName);
    display = std::make_unique<VirtualDisplay> (artifacts);
    ASSERT_TRUE (display->isRunning()) << "Xvfb did not start; see " << artifacts.getFullPathName();

    jack = std::make_unique<JackServer> (artifacts, sampleRate, period);
    ASSERT_TRUE (jack->isRunning()) << "jackd did not start; see " << artifacts.getFullPathName();

    probe = std::make_unique<JackProbe> (jack->getName(), probeName, 2);
    ASSERT_TRUE (probe->isOpen());
    ASSERT_EQ (probe->getSampleRate(), (double) sampleRate);

    sandbox = std::make_unique<Sandbox> (artifacts.getChildFile ("sandbox"));
}

juce::PropertiesFile::Options EndToEndFixture::settingsOptions()
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = -1;
    return options;
}
} // namespace kestrelon::e2e
