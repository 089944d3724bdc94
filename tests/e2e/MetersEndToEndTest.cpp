#include "EndToEndFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kestrelon::e2e
{
namespace
{
constexpr const char* probeName = "meter-probe";

/** Six seconds of sine: left at -3 dBFS, right at -20 dBFS, so the two bars of
    each meter differ. */
juce::AudioBuffer<float> makeTone()
{
    constexpr auto sampleRate = EndToEndFixture::sampleRate;
    juce::AudioBuffer<float> tone (2, sampleRate * 6);
    const float gains[] = { juce::Decibels::decibelsToGain (-3.0f), juce::Decibels::decibelsToGain (-20.0f) };

    for (int ch = 0; ch < 2; ++ch)
        for (int n = 0; n < tone.getNumSamples(); ++n)
            tone.setSample (ch, n, gains[ch] * (float) std::sin (juce::MathConstants<double>::twoPi * 110.0 * n / sampleRate));

    return tone;
}

/** The lit parts of the meter bars: the green, yellow and red segments of the lit
    bar image are strongly coloured, unlike the grey tracks, the dark bar and the
    white thumbs and marks around them. */
bool isLitBarPixel (juce::Colour c)
{
    return c.getSaturation() > 0.5f && c.getBrightness() > 0.45f;
}

constexpr juce::uint32 inputCaptionColour = 0xff3e82a6;
constexpr juce::uint32 outputCaptionColour = 0xffffcc02;

/** The rows and right-most column of a meter caption's solid pixels in a screenshot. */
struct Caption
{
    juce::Range<int> rows;
    int right = -1;
};

Caption findCaption (const juce::Image& shot, juce::uint32 colour,
                     juce::Range<int> rowsToSearch, juce::Range<int> columnsToSearch)
{
    Caption caption;
    int first = -1, last = -1;

    for (int y = rowsToSearch.getStart(); y < rowsToSearch.getEnd(); ++y)
        for (int x = columnsToSearch.getStart(); x < columnsToSearch.getEnd(); ++x)
            if (shot.getPixelAt (x, y).getARGB() == colour)
            {
                first = first < 0 ? y : first;
                last = y;
                caption.right = juce::jmax (caption.right, x);
            }

    if (first >= 0)
        caption.rows = { (first + last) / 2 - 15, (first + last) / 2 + 15 };  // the status bar's 30 rows

    return caption;
}

/** Lit bar pixels right of a caption, up to the given column, within the caption's rows. */
int countLitPixels (const juce::Image& shot, const Caption& caption, int endColumn)
{
    int count = 0;

    for (int y = caption.rows.getStart(); y < caption.rows.getEnd(); ++y)
        for (int x = caption.right + 3; x < endColumn; ++x)
            if (isLitBarPixel (shot.getPixelAt (x, y)))
                ++count;

    return count;
}

struct LitPixels
{
    int input = 0, output = 0;
};

class MetersEndToEnd : public EndToEndFixture
{
protected:
    void SetUp() override { setUpRig ("meters", probeName); }
};

TEST_F (MetersEndToEnd, TheMetersFollowASignalPlayingThroughTheProgram)
{
    // A user's earlier run: the probe as the audio device, input muting off.
    ASSERT_TRUE (saveProbeAsAudioDevice());

    auto app = makeApp();
    ASSERT_TRUE (startConnectedToProbe (app));

    const auto screenshot = [&] (const char* name)
    {
        const auto file = artifacts.getChildFile (name);
        return app.saveScreenshot (file) ? juce::ImageFileFormat::loadFrom (file) : juce::Image();
    };

    // A look before the tone, once the window shows both meter captions: the
    // spectrum display and the pedal face use the captions' colours too, so the input
    // caption is looked for at the window's left edge, the output caption in its rows.
    juce::Image quiet;
    Caption inputCaption, outputCaption;

    ASSERT_TRUE (waitUntil ([&]
    {
        quiet = screenshot ("meters-quiet.png");

        if (! quiet.isValid())
            return false;

        inputCaption = findCaption (quiet, inputCaptionColour, { 0, quiet.getHeight() }, { 0, 60 });
        outputCaption = inputCaption.rows.isEmpty() ? Caption {}
                                                    : findCaption (quiet, outputCaptionColour, inputCaption.rows, { 0, quiet.getWidth() });
        return ! outputCaption.rows.isEmpty();
    }, startTimeoutMs)) << "no meter captions in meters-quiet.png";

    // The input meter ends before the bypass switch at a third of the window; the
    // output meter runs to the window's right edge.
    const auto count = [&] (const juce::Image& shot)
    {
        return LitPixels { countLitPixels (shot, inputCaption, shot.getWidth() / 3),
                           countLitPixels (shot, outputCaption, shot.getWidth()) };
    };

    const auto tone = makeTone();
    probe->start (tone, tone.getNumSamples() + sampleRate);

    // A look once both bars have risen, however slowly the program and the
    // screenshots run; the tone must still be playing after it.
    LitPixels during;
    bool stillPlaying = false;
    EXPECT_TRUE (waitUntil ([&]
    {
        const auto playing = screenshot ("meters-playing.png");
        stillPlaying = ! probe->isDone();
        during = playing.isValid() ? count (playing) : LitPixels {};
        return (during.input > 200 && during.output > 200) || ! stillPlaying;
    }, 30000)) << "no look at the meters while the tone played";
    ASSERT_TRUE (stillPlaying) << "the screenshot came too late to catch the tone";

    const auto before = count (quiet);

    // After the tone the bars fall back to nothing, within about five seconds.
    ASSERT_TRUE (waitUntil ([&] { return probe->isDone(); }, 60000));
    LitPixels after { -1, -1 };
    EXPECT_TRUE (waitUntil ([&]
    {
        after = count (screenshot ("meters-fallen.png"));
        return after.input == 0 && after.output == 0;
    }, 15000)) << "the bars did not fall back";

    std::cout << "lit meter pixels (input, output): quiet " << before.input << ", " << before.output
              << "; playing " << during.input << ", " << during.output
              << "; fallen " << after.input << ", " << after.output << "\n"
              << "screenshots in " << artifacts.getFullPathName() << "\n";

    EXPECT_EQ (before.input + before.output, 0);
    EXPECT_GT (during.input, 200);
    EXPECT_GT (during.output, 200);

    EXPECT_TRUE (quitCleanly (app));
}
} // namespace
} // namespace kestrelon::e2e
