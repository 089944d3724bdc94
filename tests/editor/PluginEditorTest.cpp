/*
 * Tests the plugin editor: its opening size against the processor's stored size and the
 * constrainer's limits, and the static computeLayout that splits the window into toolbar, promo
 * bar, status bar, right panel and spectrum area. It also tests how the control panel is placed
 * from a stored centre fraction, how a screen point maps back to that fraction, and where the
 * frequency labels sit under the spectrum. Each test builds a fresh processor and editor. The
 * processor's fields lastEditorSize, controlPanelCentre and spectrumGridFrequencies hold the state
 * that the editor reads and writes.
 */
#include "EditorTestSupport.h"

#include "editor/PluginRightPanel.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using cmn::PluginEditor;
using kestrelon::test::createKestrelonEditor;

TEST (PluginEditor, OpensAtTheStoredSizeRaisedToItsMinimum)
{
    // The value -1, -1 means nothing is stored. The default 640 x 480 and the stored 800 x 500 are
    // both below the 973 x 600 minimum and are raised to it, while 1400 x 900 passes unchanged.
    const struct { juce::Point<int> stored, expected; } cases[] {
        { { -1, -1 },   { 973, 600 } },    // none stored: 640 x 480 raised to the minimum
        { { 800, 500 }, { 973, 600 } },
        { { 1400, 900 }, { 1400, 900 } },
    };

    for (const auto& c : cases)
    {
        KestrelonProcessor processor;
        processor.lastEditorSize = c.stored;
        auto editor = createKestrelonEditor (processor);
        ASSERT_NE (editor, nullptr);

        EXPECT_EQ (editor->getWidth(), c.expected.x);
        EXPECT_EQ (editor->getHeight(), c.expected.y);

        auto* limits = editor->getConstrainer();
        ASSERT_NE (limits, nullptr);
        EXPECT_EQ (limits->getMinimumWidth(), 973);
        EXPECT_EQ (limits->getMinimumHeight(), 600);
        EXPECT_EQ (limits->getMaximumWidth(), 10000);
        EXPECT_EQ (limits->getMaximumHeight(), 10000);

        // The set-up records nothing; every later layout records the size.
        EXPECT_EQ (processor.lastEditorSize, c.stored);
        // Setting a size must write it back to the processor, which is what the next editor opens
        // at.
        editor->setSize (1200, 700);
        EXPECT_EQ (processor.lastEditorSize, juce::Point<int> (1200, 700));
    }
}

TEST (PluginEditor, ChildBounds)
{
    KestrelonProcessor processor;
    auto editor = createKestrelonEditor (processor);

    auto* rightPanel = editor->getRightPanel();
    ASSERT_NE (rightPanel, nullptr);
    EXPECT_FALSE (rightPanel->isVisible());
    // The default editor has a 60-pixel promo bar, so 600 - 30 toolbar - 60 promo - 30 status
    // leaves 480 for the right panel, which starts at 973 - 250 = 723. The spectrum area ends 20
    // pixels higher, at 490.
    EXPECT_EQ (rightPanel->getBounds(), juce::Rectangle<int> (723, 30, 250, 480));
    EXPECT_EQ (editor->getSpectrumArea(), juce::Rectangle<int> (0, 30, 973, 460));
    EXPECT_EQ (editor->getControlPanel()->getBounds(), juce::Rectangle<int> (60, 30, 853, 206));

    // A shown right panel narrows the spectrum display from the next layout on;
    // its close icon hides it again.
    rightPanel->setVisible (true);
    editor->resized();
    EXPECT_EQ (editor->getSpectrumArea(), juce::Rectangle<int> (0, 30, 723, 460));
    EXPECT_EQ (rightPanel->getCloseButton()->getBounds(), juce::Rectangle<int> (222, 2, 26, 26));
    rightPanel->getCloseButton()->triggerClick();
    kestrelon::test::runMessageLoopUntil ([&] { return ! rightPanel->isVisible(); });
    EXPECT_FALSE (rightPanel->isVisible());

    using R = juce::Rectangle<int>;
    // Each row gives the window size, the promo bar height, the right panel's width and whether it
    // shows, then the expected rectangles. In the 200 x 75 row the status bar sits at 75 - 30 =
    // 45, the panel starts at 200 - 250 = -50, and the spectrum shrinks to zero size rather than a
    // negative one.
    const struct { int w, h, promo, right; bool rightVisible; PluginEditor::Layout layout; } layouts[] {
        { 973, 600,  0, 250, false, { R (0, 0, 973, 30), R(),                  R (0, 570, 973, 30), R (723, 30, 250, 540), R (0, 30, 973, 520) } },
        { 973, 600, 60, 250, false, { R (0, 0, 973, 30), R (0, 540, 973, 60), R (0, 510, 973, 30), R (723, 30, 250, 480), R (0, 30, 973, 460) } },
        { 973, 600,  0, 250, true,  { R (0, 0, 973, 30), R(),                  R (0, 570, 973, 30), R (723, 30, 250, 540), R (0, 30, 723, 520) } },
        { 200,  75,  0, 250, true,  { R (0, 0, 200, 30), R(),                  R (0, 45, 200, 30),  R (-50, 30, 250, 15),  R (0, 30, 0, 0) } },
    };

    for (const auto& c : layouts)
    {
        const auto layout = PluginEditor::computeLayout (c.w, c.h, c.promo, c.right, c.rightVisible);
        EXPECT_EQ (layout.toolbar, c.layout.toolbar);
        EXPECT_EQ (layout.promoBar, c.layout.promoBar);
        EXPECT_EQ (layout.statusBar, c.layout.statusBar);
        EXPECT_EQ (layout.rightPanel, c.layout.rightPanel);
        EXPECT_EQ (layout.spectrum, c.layout.spectrum);
    }
}

TEST (PluginEditor, ControlPanelPlacementAndFractions)
{
    KestrelonProcessor processor;
    auto editor = createKestrelonEditor (processor);
    auto* panel = editor->getControlPanel();

    // The centre fraction spreads the 853 x 206 panel over the free room of the spectrum area. At
    // 1400 x 900 that area is 1400 x 760 from y = 30, so 0.5, 0.5 gives x = 0.5 × (1400 - 853) ≈
    // 274 and y = 30 + 0.5 × (760 - 206) = 307.
    const struct { juce::Point<float> centre; juce::Point<int> size; juce::Point<int> position; } cases[] {
        { { 0.5f, 0.0f }, { 973, 600 },   { 60, 30 } },     // centred, touching the top of the display
        { { 0.5f, 0.5f }, { 1400, 900 },  { 274, 307 } },
        { { 1.0f, 1.0f }, { 1400, 900 },  { 547, 584 } },   // bottom-right corner, inside
        { { 0.0f, 0.0f }, { 1400, 900 },  { 0, 30 } },
        { { 0.5f, 0.0f }, { 700, 600 },   { -153, 30 } },   // wider than the display: right-aligned
    };

    for (const auto& c : cases)
    {
        processor.controlPanelCentre = c.centre;
        editor->setSize (c.size.x, c.size.y);
        editor->placeControlPanel();
        EXPECT_EQ (panel->getPosition(), c.position);
    }

    // Fractions of the spectrum area (0, 30, 1400, 760), clamped to 0..1.
    editor->setSize (1400, 900);
    const auto origin = editor->getScreenPosition();
    // The point is given in screen coordinates, hence the editor's origin. 350 is a quarter of
    // 1400, and 190 is a quarter of 760 measured from the area's top at 30.
    EXPECT_EQ (editor->controlPanelCentreToFraction (origin + juce::Point<int> (350, 30 + 190)), juce::Point<float> (0.25f, 0.25f));
    EXPECT_EQ (editor->controlPanelCentreToFraction (origin + juce::Point<int> (-10, 2000)), juce::Point<float> (0.0f, 1.0f));
    EXPECT_EQ (editor->controlPanelCentreToFraction (origin + juce::Point<int> (5000, 0)), juce::Point<float> (1.0f, 0.0f));

    // A display of no height gives 0, not NaN.
    editor->setSize (1400, 70);
    // x 700 is half of 1400, while the zero-height area must give 0 for y.
    const auto flat = editor->controlPanelCentreToFraction (origin + juce::Point<int> (700, 35));
    EXPECT_EQ (flat, juce::Point<float> (0.5f, 0.0f));
}

TEST (PluginEditor, FrequencyLabels)
{
    KestrelonProcessor processor;
    auto editor = createKestrelonEditor (processor);

    const auto labels = editor->getFrequencyLabels();
    const juce::StringArray expected { "20 Hz", "20 Hz", "40 Hz", "80 Hz", "160 Hz", "320 Hz", "640 Hz",
                                       "1.3 kHz", "2.5 kHz", "5.0 kHz", "10.0 kHz" };
    ASSERT_EQ (labels.size(), (size_t) expected.size());

    // Plot area (3, 33, 967, 454); each 50 x 15 box is centred on its grid line and
    // sits under the display (y = 490), the leftmost no further left than x = 3.
    for (size_t i = 0; i < labels.size(); ++i)
    {
        const auto f = (double) processor.spectrumGridFrequencies[i];
        // The labels map 20 Hz to 20 kHz (three decades, hence log 1000) across the 967-pixel plot
        // from x = 3, less half the 50-pixel box. For 640 Hz: log 32 / log 1000 ≈ 0.5017, × 967 ≈
        // 485.2, + 3 - 25 ≈ 463.
        const auto x = juce::jmax (3, juce::roundToInt (3.0 + 967.0 * std::log (f / 20.0) / std::log (1000.0) - 25.0));

        EXPECT_EQ (labels[i].text, expected[(int) i]);
        EXPECT_EQ (labels[i].box, juce::Rectangle<int> (x, 490, 50, 15)) << labels[i].text;
    }

    // For 20 Hz the formula gives 3 - 25 = -22, which is clamped up to 3.
    EXPECT_EQ (labels[0].box.getX(), 3);
    EXPECT_EQ (labels[6].box.getX(), 463);
}
} // namespace
