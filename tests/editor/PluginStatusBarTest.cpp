#include "editor/PluginStatusBar.h"

#include "editor/DesktopEvents.h"
#include "editor/EditorFixture.h"
#include "processor/PluginProcessor.h"
#include "ui/BinResManager.h"
#include "ui/PluginLookAndFeel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using kestrelon::test::DesktopEvents;
using kestrelon::test::EditorFixture;
using kestrelon::test::runMessageLoopUntil;

int bypassCaptionWidth()
{
    return (int) std::ceil (cmn::PluginLookAndFeel::getInstance()->mainFont.getStringWidthFloat ("Bypass:"));
}

class PluginStatusBarTest : public EditorFixture
{
protected:
    cmn::PluginStatusBar& statusBar() const
    {
        return *editor->getStatusBar();
    }

    float bypassValue() const
    {
        return processor.parameterTree.getRawParameterValue (cmn::PluginProcessor::bypassId)->load();
    }
};

TEST_F (PluginStatusBarTest, LayoutOfA973By30Bar)
{
    // The editor at its first size, 973 x 600, puts its bar over the promotion bar.
    ASSERT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 973, 600));
    ASSERT_EQ (statusBar().getBounds(), juce::Rectangle<int> (0, 510, 973, 30));

    EXPECT_EQ (statusBar().getInputMeter().getBounds(), juce::Rectangle<int> (0, 0, 180, 30));
    EXPECT_EQ (statusBar().getOutputMeter().getBounds(), juce::Rectangle<int> (763, 0, 180, 30));
    EXPECT_EQ (statusBar().getBypassSwitch().getBounds(), juce::Rectangle<int> (210, 0, 3 * bypassCaptionWidth(), 30));
    EXPECT_GT (bypassCaptionWidth(), 30);  // so the switch image gets room after its caption
}

TEST_F (PluginStatusBarTest, ABarNarrowerThanSevenHeightsGivesAllButASquareToTheInputMeter)
{
    statusBar().setSize (200, 30);

    EXPECT_EQ (statusBar().getInputMeter().getBounds(), juce::Rectangle<int> (0, 0, 170, 30));
    EXPECT_EQ (statusBar().getOutputMeter().getWidth(), 0);
    EXPECT_EQ (statusBar().getBypassSwitch().getWidth(), 0);
}

//==============================================================================
/** The pixel at the centre of the switch image's target area, and the one at the
    centre of the source half it must show. */
void expectSwitchShows (bool on)
{
    cmn::PluginStatusBar::BypassSwitch bypassSwitch;
    bypassSwitch.setSize (3 * bypassCaptionWidth(), 30);
    bypassSwitch.setToggleState (on, juce::dontSendNotification);

    const auto shown = bypassSwitch.createComponentSnapshot (bypassSwitch.getLocalBounds());
    const auto art = cmn::BinResManager::getImage (7);
    ASSERT_TRUE (art.isValid());

    // The caption takes 1.25 times its width; the image fills (T + 2, 4) to
    // (T + 2 + 2H - 4, H - 2), stretched from one half of the art.
    const auto captionWidth = (int) std::nearbyint (bypassCaptionWidth() * 1.25f);
    const auto target = juce::Rectangle<int> (captionWidth + 2, 4, 56, 24);
    const auto sourceHalf = juce::Rectangle<int> (0, on ? 64 : 0, 134, 64);

    // Sample the track halfway between the centre and the side without the knob,
    // and the knob's centre.
    const auto trackX = on ? 0.3f : 0.7f;
    const auto knobX = on ? 0.76f : 0.24f;

    for (const auto fraction : { trackX, knobX })
    {
        const auto shownPixel = shown.getPixelAt (target.getX() + juce::roundToInt (fraction * (float) target.getWidth()),
                                                  target.getCentreY());
        const auto artPixel = art.getPixelAt (sourceHalf.getX() + juce::roundToInt (fraction * (float) sourceHalf.getWidth()),
                                              sourceHalf.getCentreY());

        EXPECT_NEAR (shownPixel.getRed(), artPixel.getRed(), 24) << (on ? "on" : "off") << " at " << fraction;
        EXPECT_NEAR (shownPixel.getGreen(), artPixel.getGreen(), 24) << (on ? "on" : "off") << " at " << fraction;
        EXPECT_NEAR (shownPixel.getBlue(), artPixel.getBlue(), 24) << (on ? "on" : "off") << " at " << fraction;
    }

    // The caption is drawn in the text colour left of the image.
    auto brightestCaptionPixel = 0.0f;
    for (int x = 0; x < captionWidth; ++x)
        for (int y = 0; y < 30; ++y)
            brightestCaptionPixel = juce::jmax (brightestCaptionPixel, shown.getPixelAt (x, y).getBrightness());

    EXPECT_GT (brightestCaptionPixel, 0.9f);
}

TEST_F (PluginStatusBarTest, BypassSwitchDrawsTheLowerRedHalfWhenOnAndTheUpperHalfWhenOff)
{
    expectSwitchShows (false);
    expectSwitchShows (true);
}

TEST_F (PluginStatusBarTest, AClickOnTheSwitchSetsBypassAndCanBeUndone)
{
    if (! kestrelon::test::hasDisplay())
        GTEST_SKIP() << "needs an X display";

    DesktopEvents events (*editor);
    auto& bypassSwitch = statusBar().getBypassSwitch();
    ASSERT_EQ (bypassValue(), 0.0f);
    ASSERT_FALSE (bypassSwitch.getToggleState());

    events.click (editor->getLocalPoint (&bypassSwitch, bypassSwitch.getLocalBounds().getCentre()));

    EXPECT_EQ (bypassValue(), 1.0f);
    EXPECT_TRUE (bypassSwitch.getToggleState());

    // The parameter tree records the change in the undo manager on its next flush.
    ASSERT_TRUE (runMessageLoopUntil ([this] { return processor.undoManager.canUndo(); }));
    processor.undoManager.undo();

    EXPECT_EQ (bypassValue(), 0.0f);
    EXPECT_FALSE (bypassSwitch.getToggleState());
}

} // namespace
