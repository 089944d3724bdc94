#include "EditorTestSupport.h"

#include "editor/PluginControlPanel.h"
#include "editor/spectrum/SpectrumPanel.h"
#include "processor/KestrelonProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using cmn::SpectrumPanel;

struct SpectrumPanelTest  : public testing::Test
{
    /** The scale's levels and alphas for a panel whose plot is `plotHeight` high. */
    std::vector<std::pair<double, float>> linesFor (int plotHeight)
    {
        panel.setSize (400, plotHeight + 6);
        std::vector<std::pair<double, float>> result;

        for (const auto& line : panel.getDbLines())
            result.emplace_back (line.db, line.alpha);

        return result;
    }

    KestrelonProcessor processor;
    SpectrumPanel panel { nullptr, processor };
};

TEST_F (SpectrumPanelTest, AHundredPixelPlotGetsLinesEveryTwentyFourDb)
{
    const auto lines = linesFor (100);
    const std::vector<std::pair<double, float>> expected {
        { 12.0, 1.0f }, { 0.0, 1.0f }, { -24.0, 0.3025f }, { -48.0, 0.55f }, { -72.0, 0.3025f }, { -96.0, 1.0f } };

    ASSERT_EQ (lines.size(), expected.size());

    for (size_t i = 0; i < lines.size(); ++i)
    {
        EXPECT_EQ (lines[i].first, expected[i].first);
        EXPECT_FLOAT_EQ (lines[i].second, expected[i].second);
    }

    EXPECT_EQ (panel.getDbLines().front().y, 3.0f);
    EXPECT_EQ (panel.getDbLines().back().y, 103.0f);
    EXPECT_EQ (panel.getDbLines()[3].label, "-48");
}

TEST_F (SpectrumPanelTest, TallerPlotsHalveTheSteps)
{
    struct Case { int height; double step; };

    for (const auto& c : { Case { 200, 12.0 }, Case { 400, 6.0 }, Case { 800, 3.0 } })
    {
        const auto lines = linesFor (c.height);
        ASSERT_EQ (lines.size(), (size_t) std::lround (108.0 / c.step) + 1) << c.height;

        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ (lines[i].first, 12.0 - c.step * (double) i) << c.height;
    }

    // At 400 pixels the -6, -18, .. lines are four subdivisions deep.
    const auto lines = linesFor (400);
    EXPECT_FLOAT_EQ (lines[3].second, std::pow (0.55f, 4.0f));
}

TEST_F (SpectrumPanelTest, APanelTooSmallForAPlotHasOnlyTheThreeMainLines)
{
    panel.setSize (5, 5);
    EXPECT_TRUE (panel.getPlotArea().isEmpty());
    ASSERT_EQ (panel.getDbLines().size(), 3u);

    for (const auto& line : panel.getDbLines())
        EXPECT_EQ (line.y, 3.0f);
}

// The scale's labels sit below their lines; the bottom one, at -96 dB, would fall
// outside the panel there and be cut, so it sits above its line.
TEST_F (SpectrumPanelTest, TheBottomLevelLabelIsDrawnWholeInsideThePlot)
{
    // A 150-pixel plot has lines 33 pixels apart: the -72 dB label ends well above the
    // 14 pixels over the bottom line.
    panel.setSize (400, 156);
    ASSERT_EQ (panel.getDbLines().size(), 6u);

    juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    {
        juce::Graphics g (image);
        panel.paintEntireComponent (g, false);
    }

    // The labels' solid pixels are silver; the scale's lines are dimmer.
    int labelPixels = 0;
    const auto plot = panel.getPlotArea();

    for (int y = plot.getBottom() - 14; y < plot.getBottom(); ++y)
        for (int x = plot.getX() + 3; x < plot.getX() + 33; ++x)
            labelPixels += image.getPixelAt (x, y).getBrightness() > 0.7f ? 1 : 0;

    EXPECT_GT (labelPixels, 20);
}

/** The labels drawn, from the top, with their boxes. */
std::vector<std::pair<juce::String, juce::Rectangle<int>>> labelsOf (const SpectrumPanel& panel)
{
    std::vector<std::pair<juce::String, juce::Rectangle<int>>> labels;

    for (const auto& line : panel.getDbLines())
        if (line.labelled)
            labels.emplace_back (line.label, panel.getLabelBounds (line));

    return labels;
}

/** Why the labels are not each drawn once and clear of one another; empty when they are. */
juce::String crowding (const SpectrumPanel& panel)
{
    const auto labels = labelsOf (panel);
    juce::StringArray texts;

    for (size_t i = 0; i < labels.size(); ++i)
    {
        if (texts.contains (labels[i].first))
            return labels[i].first + " twice";

        texts.add (labels[i].first);

        if (i > 0 && labels[i].second.getY() < labels[i - 1].second.getBottom() + 2)
            return labels[i - 1].first + " and " + labels[i].first + " crowd";
    }

    return {};
}

// However tall the plot, each level is labelled once (bisected levels such as 10.5
// and 9.75 dB would read "10" twice), and no two labels run into each other.
TEST_F (SpectrumPanelTest, EachLabelIsDrawnOnceAndClearOfTheOthers)
{
    for (int height = 40; height <= 6000; height += height < 1000 ? 1 : 7)
    {
        panel.setSize (400, height + 6);
        const auto labels = labelsOf (panel);
        ASSERT_GE (labels.size(), 2u) << height;
        EXPECT_EQ (labels.front().first, "12") << height;
        EXPECT_EQ (labels.back().first, "-96") << height;
        ASSERT_EQ (crowding (panel), "") << "a plot " << height << " pixels high";
    }

    // Tall plots label every 6 dB at least.
    panel.setSize (400, 3006);
    EXPECT_GE (labelsOf (panel).size(), 19u);
}

TEST (SpectrumPanelInEditor, AtTheMinimumHeightTheLowestLabelsKeepApart)
{
    KestrelonProcessor processor;
    auto editor = kestrelon::test::createKestrelonEditor (processor);
    editor->setSize (editor->getWidth(), editor->getConstrainer()->getMinimumHeight());
    auto* panel = editor->getSpectrumPanel();

    const auto labels = labelsOf (*panel);
    ASSERT_GE (labels.size(), 2u);
    EXPECT_EQ (labels.back().first, "-96");
    EXPECT_EQ (crowding (*panel), "");
}

TEST (SpectrumPanelInEditor, FillsTheSpectrumAreaUnderTheControlPanelWithoutItsOwnLabels)
{
    KestrelonProcessor processor;
    auto editor = kestrelon::test::createKestrelonEditor (processor);
    auto* panel = editor->getSpectrumPanel();
    ASSERT_NE (panel, nullptr);

    EXPECT_TRUE (panel->isVisible());
    EXPECT_TRUE (panel->isOpaque());
    EXPECT_FALSE (panel->showFrequencyLabels);
    EXPECT_EQ (panel->getBounds(), editor->getSpectrumArea());
    EXPECT_EQ (panel->getPlotArea() + panel->getPosition(), editor->getSpectrumPlotArea());
    EXPECT_GT (editor->getIndexOfChildComponent (editor->getControlPanel()), editor->getIndexOfChildComponent (panel));

    editor->setSize (1200, 800);
    EXPECT_EQ (panel->getBounds(), editor->getSpectrumArea());
}

TEST (SpectrumPanelMappings, TheAxesRunFromTwentyHertzAndPlusTwelveDb)
{
    EXPECT_FLOAT_EQ (SpectrumPanel::frequencyToProportion (20.0), 0.0f);
    EXPECT_FLOAT_EQ (SpectrumPanel::frequencyToProportion (20000.0), 1.0f);
    EXPECT_FLOAT_EQ (SpectrumPanel::frequencyToProportion (0.0), 0.0f);

    EXPECT_NEAR (SpectrumPanel::levelToProportion (std::pow (10.0, 12.0 / 20.0)), 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ (SpectrumPanel::levelToProportion (1.0), 12.0f / 108.0f);
    EXPECT_FLOAT_EQ (SpectrumPanel::levelToProportion (1e-9), 1.0f);
    EXPECT_FLOAT_EQ (SpectrumPanel::levelToProportion (0.0), 1.0f);
}

TEST (SpectrumPanelMappings, GridLabelsReadAsTheDisplayShowsThem)
{
    const std::pair<float, const char*> cases[] = {
        { 20.0f, "20 Hz" }, { 640.0f, "640 Hz" }, { 999.0f, "999 Hz" }, { 1250.0f, "1.3 kHz" }, { 2500.0f, "2.5 kHz" },
        { 5000.0f, "5.0 kHz" }, { 10000.0f, "10.0 kHz" }, { 20000.0f, "20.0 kHz" } };

    for (const auto& c : cases)
        EXPECT_EQ (SpectrumPanel::frequencyLabelText (c.first), juce::String (c.second));
}
} // namespace
