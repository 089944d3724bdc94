#include "editor/spectrum/SpectrumPanel.h"
#include "processor/KestrelonProcessor.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using kestrelon::test::pollUntil;

constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;

// Prepared for far longer blocks than it gets, so that the analysers' starvation feed
// (silence after a block's worth of time without audio) never mixes silence into the
// curves when a slow, instrumented build cannot feed them in real time.
constexpr int preparedBlockSize = 1 << 18;

/** Plays a bass-like tone with overtones through the processor until both analysers
    have a full history of frames. */
void playTone (cmn::PluginProcessor& processor)
{
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    juce::int64 index = 0;
    int inputFrames = 0, outputFrames = 0;

    for (int blocks = 0; blocks < 2000 && (inputFrames < 6 || outputFrames < 6); ++blocks)
    {
        for (int i = 0; i < blockSize; ++i, ++index)
        {
            const auto t = (double) index / sampleRate;
            const auto v = (float) (0.3 * std::sin (2.0 * M_PI * 110.0 * t) + 0.1 * std::sin (2.0 * M_PI * 330.0 * t)
                                    + 0.03 * std::sin (2.0 * M_PI * 1760.0 * t));
            block.setSample (0, i, v);
            block.setSample (1, i, v);
        }

        processor.processBlock (block, midi);
        pollUntil ([&] { return processor.inputAnalyser.getNumQueued() < 4 * FftAnalyser<float>::fftSize; });
        inputFrames += processor.inputAnalyser.testAndClearNewData() ? 1 : 0;
        outputFrames += processor.outputAnalyser.testAndClearNewData() ? 1 : 0;
    }
}

int countPixels (const juce::Image& image, juce::Colour colour, juce::Rectangle<int> area)
{
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += image.getPixelAt (x, y) == colour ? 1 : 0;

    return count;
}

TEST (SpectrumPanelPaint, BothCurvesAppearOverTheGrid)
{
    KestrelonProcessor processor;
    processor.prepareToPlay (sampleRate, preparedBlockSize);
    kestrelon::test::runMessageLoopUntil ([&] { return ! processor.isUpdatePending(); });

    cmn::SpectrumPanel panel (nullptr, processor);
    panel.showFrequencyLabels = false;
    panel.setSize (853, 420);

    playTone (processor);

    juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    {
        juce::Graphics g (image);
        panel.paintEntireComponent (g, false);
    }

    juce::PNGImageFormat png;
    const auto file = juce::File (KESTRELON_BINARY_DIR).getChildFile ("spectrum-panel.png");
    file.deleteFile();
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (png.writeImageToStream (image, stream));

    processor.releaseResources();

    // The output's stroke lies on top; the input's fill is blended over the background.
    EXPECT_GT (countPixels (image, juce::Colour (0xffffcc02), panel.getPlotArea()), 200);
    EXPECT_EQ (image.getPixelAt (1, 1), juce::Colour (0xff0e1621));
    EXPECT_EQ (image.getPixelAt (panel.getWidth() / 2, 1), juce::Colour (0xff0e1621));

    // Near 110 Hz the input's fill reaches well up from the floor.
    const auto x110 = panel.getPlotArea().getX()
                      + juce::roundToInt (panel.getPlotArea().getWidth() * cmn::SpectrumPanel::frequencyToProportion (110.0));
    const auto plotBottom = panel.getPlotArea().getBottom() - 4;
    const auto background = juce::Colour (0xff0e1621);
    int filledRows = 0;

    for (int y = panel.getPlotArea().getY(); y < plotBottom; ++y)
        filledRows += image.getPixelAt (x110, y).getBlue() > background.getBlue() + 40 ? 1 : 0;

    EXPECT_GT (filledRows, panel.getPlotArea().getHeight() / 2);
}
} // namespace
