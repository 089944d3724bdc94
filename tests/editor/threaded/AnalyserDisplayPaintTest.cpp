#include "editor/spectrum/SpectrumPanel.h"
#include "editor/threaded/TonePlayback.h"
#include "processor/KestrelonProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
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
    kestrelon::test::prepareForTone (processor);

    cmn::SpectrumPanel panel (nullptr, processor);
    panel.showFrequencyLabels = false;
    panel.setSize (853, 420);

    kestrelon::test::playTone (processor);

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
