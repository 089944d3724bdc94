/*
 * Builds the rig each end-to-end test runs on, and the steps the tests share. setUpRig must come
 * first: it makes the artifact folder, the display, the JACK server, a probe client on that server
 * and the sandbox, stopping at the first that fails. Settings written into the sandbox before the
 * program starts make it take the probe as its audio device; startWithEditor then starts the
 * program, waits for its window and its connection to the probe, and locates the editor inside the
 * window frame. editorOrigin, set by findEditor, is the offset every later pixel read and click in
 * editor coordinates adds; the probe plays signals in and records what comes back.
 */
#include "EndToEndFixture.h"

#include "EditorPlaces.h"
#include "FilterState.h"

namespace kestrelon::e2e
{
namespace
{
// The silence before a signal that is rendered offline.
constexpr int renderLead = EndToEndFixture::sampleRate / 2;

// The level (RMS) of the short tone coming back from the program at its default sound:
// 0.52 on each channel, for 0.21 played in; half to twice that counts.
constexpr float minToneLevel = 0.26f, maxToneLevel = 1.04f;
} // namespace

void EndToEndFixture::setUpRig (const juce::String& testName, const juce::String& probeName, juce::Point<int> screenSize)
{
    artifacts = getArtifactFolder (testName);
    display = std::make_unique<VirtualDisplay> (artifacts, screenSize.x, screenSize.y);
    // A fatal failure here returns from setUpRig only; when it is called from SetUp, gtest then
    // skips the test body.
    ASSERT_TRUE (display->isRunning()) << "Xvfb did not start; see " << artifacts.getFullPathName();

    jack = std::make_unique<JackServer> (artifacts, sampleRate, period);
    ASSERT_TRUE (jack->isRunning()) << "jackd did not start; see " << artifacts.getFullPathName();

    // The name is kept so rejoinProbe() can come back under the same name the program's settings
    // point at.
    probeClientName = probeName;
    probe = std::make_unique<JackProbe> (jack->getName(), probeName, 2);
    ASSERT_TRUE (probe->isOpen());
    // The probe's reported rate must equal the fixture's sampleRate exactly, or every level and
    // timing check below is off.
    ASSERT_EQ (probe->getSampleRate(), (double) sampleRate);

    sandbox = std::make_unique<Sandbox> (artifacts.getChildFile ("sandbox"));
}

juce::PropertiesFile EndToEndFixture::openSettings() const
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    // A negative value turns off timed saving, so writes happen through an explicit save() rather
    // than on a timer.
    options.millisecondsBeforeSaving = -1;
    return juce::PropertiesFile (sandbox->getSettingsFile(), options);
}

void EndToEndFixture::setProbeAsAudioDevice (juce::PropertiesFile& settings) const
{
    // Naming the probe's client as both input and output device routes the program's audio to and
    // from the probe; the input is also left unmuted.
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

void EndToEndFixture::setEarlierRun (juce::PropertiesFile& settings, const std::map<juce::String, float>& values,
                                     juce::Point<int> windowPosition) const
{
    setProbeAsAudioDevice (settings);
    // Parameter values are stored in the format makeFilterState writes and readFilterState reads
    // back.
    settings.setValue ("filterState", makeFilterState (values));
    settings.setValue ("posX", windowPosition.x);
    settings.setValue ("posY", windowPosition.y);
}

KestrelonApp EndToEndFixture::makeApp (const juce::String& logName) const
{
    // Each app logs to its own file in the artifact folder, the one timesLogged() reads by the
    // same logName.
    return KestrelonApp (*display, *jack, *sandbox, artifacts.getChildFile (logName + ".log"));
}

::testing::AssertionResult EndToEndFixture::startProgram (KestrelonApp& app) const
{
    if (! app.start())
        return ::testing::AssertionFailure() << "the program did not start";

    if (! app.waitForWindow (startTimeoutMs))
        return ::testing::AssertionFailure() << "no window; see the program's log in " << artifacts.getFullPathName();

    return ::testing::AssertionSuccess();
}

::testing::AssertionResult EndToEndFixture::startConnectedToProbe (KestrelonApp& app) const
{
    // Each step passes the earlier step's failure on unchanged.
    if (auto started = startProgram (app); ! started)
        return started;

    // Waits until the program has connected itself to every probe port, as isFullyConnected()
    // reports.
    if (! waitUntil ([this] { return probe->isFullyConnected(); }, connectTimeoutMs))
        return ::testing::AssertionFailure() << "the program did not connect itself to the probe";

    return ::testing::AssertionSuccess();
}

::testing::AssertionResult EndToEndFixture::startWithEditor (KestrelonApp& app)
{
    if (auto started = startConnectedToProbe (app); ! started)
        return started;

    return findEditor (app);
}

::testing::AssertionResult EndToEndFixture::quitCleanly (KestrelonApp& app) const
{
    app.requestQuit();
    // A time-out and a non-zero exit status are reported apart.
    const auto status = app.waitForExit (exitTimeoutMs);

    if (! status.has_value())
        return ::testing::AssertionFailure() << "the program did not end within " << exitTimeoutMs << " ms";

    if (*status != 0)
        return ::testing::AssertionFailure() << "the program ended with status " << *status;

    return ::testing::AssertionSuccess();
}

void EndToEndFixture::stopServer()
{
    // The probe is dropped once the server has stopped; startServerWithProbe() or rejoinProbe()
    // make a new one.
    jack->stop();
    probe = nullptr;
}

::testing::AssertionResult EndToEndFixture::startServerWithProbe()
{
    // The old probe belonged to the stopped server, so it is released before the restart.
    probe = nullptr;

    if (! jack->start())
        return ::testing::AssertionFailure() << "jackd did not start again; see jackd.log in " << artifacts.getFullPathName();

    return rejoinProbe();
}

::testing::AssertionResult EndToEndFixture::rejoinProbe()
{
    // The old probe is destroyed first so its client has left before a new one joins under the
    // same name.
    probe = nullptr;
    probe = std::make_unique<JackProbe> (jack->getName(), probeClientName, 2);

    if (! probe->isOpen())
        return ::testing::AssertionFailure() << "the probe could not join the server again";

    return ::testing::AssertionSuccess();
}

std::optional<ToneEcho> EndToEndFixture::playShortTone (const juce::String& name)
{
    // Made once and shared by every call in the process.
    static const auto tone = makeShortTone (sampleRate);

    if (probe == nullptr || ! probe->isOpen())
        return std::nullopt;

    probe->start (tone, tone.getNumSamples());

    // A server whose cycles wait on a client that never finishes gets nowhere.
    if (! waitUntil ([this] { return probe->isDone(); }, connectTimeoutMs))
        return std::nullopt;

    // Each attempt overwrites <name>.wav, so after a wait the file holds the last recording.
    writeWav (artifacts.getChildFile (name + ".wav"), probe->getRecording(), sampleRate);
    return measureToneEcho (probe->getRecording(), sampleRate);
}

::testing::AssertionResult EndToEndFixture::waitForSoundBack (const juce::String& name, int timeoutMs)
{
    std::optional<ToneEcho> echo;

    // A tone that could not be played ends the wait: the probe may still be playing it.
    const auto isBackOrStuck = [&]
    {
        echo = playShortTone (name);
        return ! echo.has_value() || echo->isTone (minToneLevel, maxToneLevel);
    };

    // Success needs both the wait ending in time and the last tone having played; levels of 0.5
    // and 0.52 lie within 0.26 to 1.04.
    if (waitUntil (isBackOrStuck, timeoutMs) && echo.has_value())
        return ::testing::AssertionSuccess();

    if (! echo.has_value())
        return ::testing::AssertionFailure() << "the tone could not be played: the probe is gone or the server's cycles "
                                                "stalled (see jackd.log)";

    return ::testing::AssertionFailure() << "the tone did not come back (" << name << ".wav): level "
                                         << echo->level[0] << " and " << echo->level[1] << ", share at "
                                         << toneFrequency << " Hz " << echo->toneShare[0] << " and " << echo->toneShare[1];
}

int EndToEndFixture::timesLogged (const juce::String& text, const juce::String& logName) const
{
    const auto log = artifacts.getChildFile (logName + ".log").loadFileAsString();
    int count = 0;

    // Searching again from one past each hit counts overlapping occurrences: "aa" in "aaa" counts
    // 2.
    for (auto at = log.indexOf (text); at >= 0; at = log.indexOf (at + 1, text))
        ++count;

    return count;
}

juce::AudioBuffer<float> EndToEndFixture::playThroughProgram (const juce::AudioBuffer<float>& signal, int framesToRecord)
{
    // EXPECT rather than ASSERT: a failure is recorded, but the recording is still attempted and
    // returned.
    EXPECT_TRUE (waitUntil ([this] { return probe->isFullyConnected(); }, connectTimeoutMs))
        << "the program is not connected to the probe";

    probe->start (signal, framesToRecord);
    // The signal and the extra frames pass through the server in real time, so the wait allows up
    // to 60 s.
    EXPECT_TRUE (waitUntil ([this] { return probe->isDone(); }, 60000)) << "the recording did not finish";
    return probe->getRecording();
}

juce::AudioBuffer<float> EndToEndFixture::renderLikeTheProgram (const juce::AudioBuffer<float>& signal,
                                                                 const std::map<juce::String, float>& values) const
{
    const auto input = artifacts.getChildFile ("input.wav");
    const auto output = artifacts.getChildFile ("rendered.wav");
    // The signal gets renderLead frames of silence before it, the same lead compareWithRender
    // tells compareAligned about.
    EXPECT_TRUE (writeWav (input, padded (signal, renderLead, sampleRate / 2), sampleRate)) << input.getFullPathName();
    EXPECT_TRUE (renderOffline (input, output, values, period)) << "the offline render failed";
    return readWav (output);
}

Comparison EndToEndFixture::compareWithRender (const juce::AudioBuffer<float>& recording, const juce::AudioBuffer<float>& rendered,
                                               int signalLength)
{
    // renderLead marks where the signal begins in the render, matching the padding
    // renderLikeTheProgram added.
    return compareAligned (recording, rendered, renderLead, signalLength, 4 * period);
}

::testing::AssertionResult EndToEndFixture::findEditor (const KestrelonApp& app)
{
    const auto geometry = app.getWindowGeometry();
    const auto border = (geometry.width - editorWidth) / 2;
    // The frame is taken as equal on left, right and bottom, the rest of the height being title
    // bar: a 979 × 632 window gives a border of 3 and a title bar of 632 − 600 − 6 = 26, so the
    // editor starts at (3, 29).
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
    // The image is invalid if the file could not be loaded.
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
    // Under the pointer the icon turns from grey-blue to near-white.
    const auto isMenuButtonLit = [&] (const juce::Image& image)
    {
        // Counts pixels brighter than 0.9 in a 21 × 17 box around the menu button; 5 or more means
        // lit.
        int lit = 0;

        for (int y = menuButton.y - 8; y <= menuButton.y + 8; ++y)
            for (int x = menuButton.x - 10; x <= menuButton.x + 10; ++x)
                lit += editorPixel (image, { x, y }).getBrightness() > 0.9f ? 1 : 0;

        return lit >= 5;
    };

    // Moving away and back, and seeing the highlight follow each time, shows the program has
    // handled input sent before, such as a drag.
    if (! app.moveMouse (editorOrigin + emptyToolbarSpot))
        return ::testing::AssertionFailure() << "the pointer could not be moved";

    // Each check takes a fresh screenshot into <name>.png, so the file shows the last state seen.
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
    // The points are a copy, shifted into window coordinates before the clicks.
    for (auto& point : inEditor)
        point += editorOrigin;

    return app.clickTogether (inEditor);
}
} // namespace kestrelon::e2e
