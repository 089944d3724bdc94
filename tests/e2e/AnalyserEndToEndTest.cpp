#include "EditorPlaces.h"
#include "EndToEndFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kestrelon::e2e
{
namespace
{
constexpr const char* probeName = "e2e-spectrum-probe";

/** Half a second of silence, then plucked bass notes with overtones that change every
    half second, on both channels: spectra that keep moving. */
juce::AudioBuffer<float> makeBassLine (int seconds)
{
    constexpr auto sampleRate = EndToEndFixture::sampleRate;
    juce::AudioBuffer<float> signal (2, seconds * sampleRate);
    signal.clear();

    const double notes[] = { 41.2, 55.0, 73.4, 98.0, 61.7, 82.4 };
    const auto noteLength = sampleRate / 2;

    for (int n = sampleRate / 2; n < signal.getNumSamples(); ++n)
    {
        const auto note = notes[(size_t) (n / noteLength) % 6];
        const auto t = (double) (n % noteLength) / sampleRate;
        double v = 0.0;

        for (int k = 1; k <= 6; ++k)
            v += std::sin (juce::MathConstants<double>::twoPi * note * k * t) / k;

        for (int ch = 0; ch < 2; ++ch)
            signal.setSample (ch, n, (float) (0.3 * std::exp (-2.0 * t) * v));
    }

    return signal;
}

/** Pixels of one colour, give or take a few steps per component (anti-aliasing aside). */
int countNear (const juce::Image& image, juce::Colour colour, int tolerance)
{
    int count = 0;

    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            count += (std::abs (p.getRed() - colour.getRed()) <= tolerance
                      && std::abs (p.getGreen() - colour.getGreen()) <= tolerance
                      && std::abs (p.getBlue() - colour.getBlue()) <= tolerance) ? 1 : 0;
        }
    }

    return count;
}

int countDifferent (const juce::Image& a, const juce::Image& b)
{
    int count = 0;

    for (int y = 0; y < juce::jmin (a.getHeight(), b.getHeight()); ++y)
        for (int x = 0; x < juce::jmin (a.getWidth(), b.getWidth()); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

    return count;
}

class SpectrumEndToEnd : public EndToEndFixture
{
protected:
    void SetUp() override { setUpRig ("spectrum", probeName); }
};

TEST_F (SpectrumEndToEnd, BothSpectraMoveWhileASignalPlays)
{
    // A user's earlier run: the probe as the audio device, input muting off.
    ASSERT_TRUE (saveProbeAsAudioDevice());

    auto app = makeApp();
    ASSERT_TRUE (startConnectedToProbe (app));

    // The output's stroke, and the input's fill over the dark background.
    const juce::Colour outputStroke (0xffffcc02);
    const auto inputFill = editorBackground.interpolatedWith (juce::Colour (0xff3e82a6), 0.5f);

    const auto showsBothCurves = [&] (const juce::Image& image)
    {
        return countNear (image, outputStroke, 8) > 300 && countNear (image, inputFill, 4) > 2000;
    };

    const auto look = [&] (const char* name)
    {
        const auto file = artifacts.getChildFile (name);
        return app.saveScreenshot (file) ? juce::ImageFileFormat::loadFrom (file) : juce::Image();
    };

    // Long enough for two looks however slowly they come.
    const auto signal = makeBassLine (12);
    probe->start (signal, signal.getNumSamples());

    // Two looks at the window while the notes change under it: the first once both
    // curves show, the second once the picture has moved on.
    juce::Image imageA, imageB;
    EXPECT_TRUE (waitUntil ([&] { return showsBothCurves (imageA = look ("spectrum-playing-1.png")); }, 15000))
        << "the curves did not show";
    EXPECT_TRUE (waitUntil ([&]
    {
        imageB = look ("spectrum-playing-2.png");
        return imageA.isValid() && imageB.isValid() && showsBothCurves (imageB) && countDifferent (imageA, imageB) > 1000;
    }, 15000)) << "the curves did not move";
    const auto stillPlaying = ! probe->isDone();

    EXPECT_TRUE (waitUntil ([this] { return probe->isDone(); }, 60000));
    EXPECT_TRUE (quitCleanly (app));

    ASSERT_TRUE (imageA.isValid() && imageB.isValid());
    EXPECT_TRUE (stillPlaying) << "the looks came after the signal ended";

    for (const auto* image : { &imageA, &imageB })
    {
        EXPECT_GT (countNear (*image, outputStroke, 8), 300) << "no output curve";
        EXPECT_GT (countNear (*image, inputFill, 4), 2000) << "no input fill";
    }

    EXPECT_GT (countDifferent (imageA, imageB), 1000) << "the spectra stood still while the notes changed";
}
} // namespace
} // namespace kestrelon::e2e
