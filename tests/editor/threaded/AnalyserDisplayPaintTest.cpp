#include "editor/spectrum/SpectrumPanel.h"
#include "editor/threaded/TonePlayback.h"
#include "processor/KestrelonProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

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
    panel.updateCurves();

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

// The analysers finish their frames out of step, so many ticks bring curves that are
// already on screen: those repaint nothing.
TEST (SpectrumPanelPaint, CurvesAlreadyShownRepaintNothing)
{
    KestrelonProcessor processor;
    kestrelon::test::prepareForTone (processor);

    cmn::SpectrumPanel panel (nullptr, processor);
    panel.setSize (853, 420);

    // Stopped, the analysers hold their curves still.
    kestrelon::test::playTone (processor);
    processor.releaseResources();

    EXPECT_FALSE (panel.updateCurves().isEmpty());
    EXPECT_TRUE (panel.updateCurves().isEmpty());
}

juce::Image drawPanel (cmn::SpectrumPanel& panel, juce::Image image, const juce::RectangleList<int>& area)
{
    juce::Graphics g (image);
    g.reduceClipRegion (area);
    panel.paintEntireComponent (g, false);
    return image;
}

// A new frame repaints only where the old or the new curves lie; what is left on screen
// elsewhere must be exactly what drawing the whole panel anew gives. Noise makes steep
// spikes, whose mitred corners reach furthest past the points.
TEST (SpectrumPanelPaint, ANewFrameRepaintsEveryPixelItChanges)
{
    KestrelonProcessor processor;
    kestrelon::test::prepareForTone (processor);

    cmn::SpectrumPanel panel (nullptr, processor);
    panel.setSize (853, 420);

    std::minstd_rand random (7);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    const auto tone = [] (double frequency, double level)
    {
        return [=] (juce::int64 i) { return (float) (level * std::sin (2.0 * M_PI * frequency * (double) i / kestrelon::test::toneSampleRate)); };
    };

    const std::function<float (juce::int64)> signals[] = {
        tone (110.0, 0.3),
        [&] (juce::int64) { return 0.5f * uniform (random); },
        tone (2000.0, 0.01),
        [&] (juce::int64 i) { return i % 4410 == 0 ? 0.9f : 0.0f; },
        [&] (juce::int64) { return 0.001f * uniform (random); },
        [] (juce::int64) { return 0.0f; },
    };

    const juce::RectangleList<int> whole (panel.getLocalBounds());
    auto onScreen = drawPanel (panel, juce::Image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true), whole);
    juce::int64 repainted = 0;

    for (size_t i = 0; i < std::size (signals); ++i)
    {
        kestrelon::test::playSignal (processor, signals[i]);
        const auto changed = panel.updateCurves();

        for (const auto& r : changed)
            repainted += (juce::int64) r.getWidth() * r.getHeight();

        onScreen = drawPanel (panel, onScreen.createCopy(), changed);
        const auto anew = drawPanel (panel, juce::Image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true), whole);

        int differing = 0;
        for (int y = 0; y < anew.getHeight(); ++y)
            for (int x = 0; x < anew.getWidth(); ++x)
                differing += onScreen.getPixelAt (x, y) != anew.getPixelAt (x, y) ? 1 : 0;

        EXPECT_EQ (differing, 0) << "after signal " << i;
        onScreen = anew;
    }

    processor.releaseResources();

    // Strips, not the whole plot, for most of the frames.
    EXPECT_LT (repainted, (juce::int64) std::size (signals) * panel.getPlotArea().getWidth() * panel.getPlotArea().getHeight());
}
} // namespace
