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

    probeClientName = probeName;
    probe = std::make_unique<JackProbe> (jack->getName(), probeName, 2);
    ASSERT_TRUE (probe->isOpen());
    ASSERT_EQ (probe->getSampleRate(), (double) sampleRate);

    sandbox = std::make_unique<Sandbox> (artifacts.getChildFile ("sandbox"));
}

juce::PropertiesFile EndToEndFixture::openSettings() const
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = -1;
    return juce::PropertiesFile (sandbox->getSettingsFile(), options);
}

void EndToEndFixture::setProbeAsAudioDevice (juce::PropertiesFile& settings) const
{
    juce::XmlElement setUp ("DEVICESETUP");
    setUp.setAttribute ("deviceType", "JACK");
    setUp.setAttribute ("audioOutputDeviceName", probeClientName);
    setUp.setAttribute ("audioInputDeviceName", probeClientName);
    settings.setValue ("audioSetup", &setUp);
    settings.setValue ("shouldMuteInput", false);
}

bool EndToEndFixture::saveProbeAsAudioDevice() const
{
    auto settings = openSettings();
    setProbeAsAudioDevice (settings);
    return settings.save();
}

::testing::AssertionResult EndToEndFixture::startConnectedToProbe (KestrelonApp& app) const
{
    if (! app.start())
        return ::testing::AssertionFailure() << "the program did not start";

    if (! app.waitForWindow (startTimeoutMs))
        return ::testing::AssertionFailure() << "no window; see the program's log in " << artifacts.getFullPathName();

    if (! waitUntil ([this] { return probe->isFullyConnected(); }, connectTimeoutMs))
        return ::testing::AssertionFailure() << "the program did not connect itself to the probe";

    return ::testing::AssertionSuccess();
}

juce::AudioBuffer<float> EndToEndFixture::playThroughProgram (const juce::AudioBuffer<float>& signal, int framesToRecord)
{
    EXPECT_TRUE (waitUntil ([this] { return probe->isFullyConnected(); }, connectTimeoutMs))
        << "the program is not connected to the probe";

    probe->start (signal, framesToRecord);
    EXPECT_TRUE (waitUntil ([this] { return probe->isDone(); }, 60000)) << "the recording did not finish";
    return probe->getRecording();
}

::testing::AssertionResult EndToEndFixture::findEditor (const KestrelonApp& app, int editorWidth, int editorHeight)
{
    const auto geometry = app.getWindowGeometry();
    const auto border = (geometry.width - editorWidth) / 2;
    const auto titleBar = geometry.height - editorHeight - 2 * border;

    if (border < 0 || titleBar <= 0)
        return ::testing::AssertionFailure() << "the window (" << geometry.width << " x " << geometry.height
                                             << ") does not frame an editor of " << editorWidth << " x " << editorHeight;

    editorOrigin = { border, border + titleBar };
    return ::testing::AssertionSuccess();
}

juce::Image EndToEndFixture::screenshot (const KestrelonApp& app, const juce::String& name) const
{
    const auto file = artifacts.getChildFile (name + ".png");
    EXPECT_TRUE (app.saveScreenshot (file)) << name;
    return juce::ImageFileFormat::loadFrom (file);
}

juce::Colour EndToEndFixture::editorPixel (const juce::Image& image, juce::Point<int> inEditor) const
{
    const auto p = editorOrigin + inEditor;
    return image.getPixelAt (p.x, p.y);
}

bool EndToEndFixture::clickInEditor (const KestrelonApp& app, juce::Point<int> inEditor) const
{
    return app.clickMouse (editorOrigin + inEditor);
}

::testing::AssertionResult EndToEndFixture::waitForEventsHandled (const KestrelonApp& app, const juce::String& name) const
{
    // The toolbar's menu button at its left end, and an empty stretch of the toolbar.
    const juce::Point<int> menuButton { 21, 15 };
    const juce::Point<int> emptyToolbarSpot { 900, 15 };

    // Under the pointer the icon turns from grey-blue to near-white.
    const auto isMenuButtonLit = [&] (const juce::Image& image)
    {
        int lit = 0;

        for (int y = menuButton.y - 8; y <= menuButton.y + 8; ++y)
            for (int x = menuButton.x - 10; x <= menuButton.x + 10; ++x)
                lit += editorPixel (image, { x, y }).getBrightness() > 0.9f ? 1 : 0;

        return lit >= 5;
    };

    if (! app.moveMouse (editorOrigin + emptyToolbarSpot))
        return ::testing::AssertionFailure() << "the pointer could not be moved";

    if (! waitUntil ([&] { return ! isMenuButtonLit (screenshot (app, name)); }, connectTimeoutMs))
        return ::testing::AssertionFailure() << "the menu button stayed lit with the pointer away; see " << name << ".png";

    if (! app.moveMouse (editorOrigin + menuButton))
        return ::testing::AssertionFailure() << "the pointer could not be moved";

    if (! waitUntil ([&] { return isMenuButtonLit (screenshot (app, name)); }, connectTimeoutMs))
        return ::testing::AssertionFailure() << "the program did not handle the events sent to it; see " << name << ".png";

    return ::testing::AssertionSuccess();
}

bool EndToEndFixture::clickInEditorTogether (KestrelonApp& app, std::vector<juce::Point<int>> inEditor) const
{
    for (auto& point : inEditor)
        point += editorOrigin;

    return app.clickTogether (inEditor);
}
} // namespace kestrelon::e2e
