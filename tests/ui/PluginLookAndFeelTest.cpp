#include "support/RunInChildProcess.h"
#include "ui/PluginLookAndFeel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
using LF = cmn::PluginLookAndFeel;

/** The contrast ratio of two opaque colours, by their relative luminance in sRGB: from
    1 (none) to 21 (black on white). */
double contrastRatio (juce::Colour a, juce::Colour b)
{
    const auto luminance = [] (juce::Colour c)
    {
        const auto linear = [] (juce::uint8 component)
        {
            const auto v = component / 255.0;
            return v <= 0.03928 ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4);
        };

        return 0.2126 * linear (c.getRed()) + 0.7152 * linear (c.getGreen()) + 0.0722 * linear (c.getBlue());
    };

    const auto la = luminance (a), lb = luminance (b);
    return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
}

// What is written or drawn on each fill of the palette stands out from it: text by at
// least 4.5 : 1, symbols and the footer's small print by at least 3 : 1 (the levels
// of the web's accessibility guidelines, WCAG AA). Button text is translucent: it is measured
// as it shows over its fill.
TEST (Palette, WhatIsDrawnOnEachFillStandsOutFromIt)
{
    const LF lf;
    const auto over = [] (juce::Colour fill, juce::Colour ink) { return fill.overlaidWith (ink); };

    struct Case { const char* what; juce::Colour ink, fill; double least; };
    const Case cases[] {
        { "text on the window",               lf.textColour, lf.windowBackgroundColour, 4.5 },
        { "text on a panel",                  lf.textColour, lf.panelColour, 4.5 },
        { "text on a hovered row",            lf.textColour, lf.rowColours[1], 4.5 },
        { "text on a selected row",           lf.textColour, lf.rowColours[2], 4.5 },
        { "button text at rest",              over (lf.buttonColour, lf.buttonTextColour), lf.buttonColour, 4.5 },
        { "button text under the mouse",      over (lf.buttonHoverColour, lf.buttonTextColour), lf.buttonHoverColour, 4.5 },
        { "button text pressed",              over (lf.buttonDownColour, lf.buttonTextColour), lf.buttonDownColour, 4.5 },
        { "footer text on the menu",          lf.secondaryTextColour, lf.rowColours[0], 3.0 },
        { "icon on the toolbar",              lf.secondaryTextColour, lf.rowColours[3], 3.0 },
        { "lit icon on the toolbar",          lf.highlightColour, lf.rowColours[3], 3.0 },
        { "title symbol at rest",             lf.secondaryTextColour, lf.titleBarColour, 3.0 },
        { "title symbol under the mouse",     lf.textColour, lf.titleButtonHoverColour, 3.0 },
        { "close symbol under the mouse",     lf.textColour, lf.closeButtonHoverColour, 3.0 },
    };

    for (const auto& c : cases)
        EXPECT_GE (contrastRatio (c.ink, c.fill), c.least) << c.what;
}

// The colours made from others follow the framework's rules from their base: pressed is
// the hover colour darkened (each channel divided by 1.4, as darker (0.4) does), the
// button text is the text colour three quarters opaque.
TEST (Palette, DerivedColoursFollowTheFrameworksRuleFromTheirBase)
{
    const LF lf;
    const auto hover = lf.buttonHoverColour, down = lf.buttonDownColour;

    EXPECT_EQ (down.getAlpha(), hover.getAlpha());
    EXPECT_NEAR (down.getRed(), hover.getRed() / 1.4, 1.0);
    EXPECT_NEAR (down.getGreen(), hover.getGreen() / 1.4, 1.0);
    EXPECT_NEAR (down.getBlue(), hover.getBlue() / 1.4, 1.0);

    EXPECT_EQ (lf.buttonTextColour.withAlpha ((juce::uint8) 0xff), lf.textColour);
    EXPECT_NEAR (lf.buttonTextColour.getFloatAlpha(), 0.75f, 0.5f / 255.0f);

    // So a pressed button looks darker than one at rest, and one under the mouse lighter.
    EXPECT_LT (lf.buttonDownColour.getPerceivedBrightness(), lf.buttonColour.getPerceivedBrightness());
    EXPECT_GT (lf.buttonHoverColour.getPerceivedBrightness(), lf.buttonColour.getPerceivedBrightness());
}

TEST (PluginLookAndFeel, RowColoursFontsAndColourIds)
{
    cmn::PluginLookAndFeel lf;

    const juce::uint32 rows[] = { 0xff17212b, 0xff202b36, 0xff2b5278, 0xff17212b };
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ (lf.rowColours[i].getARGB(), rows[i]) << "row state " << i;

    // The highlighted popup-menu row: row state 1 brightened by 0.05.
    EXPECT_EQ (lf.rowColours[1].brighter (0.05f).getARGB(), 0xff2a353fu);

    EXPECT_FLOAT_EQ (lf.mainFont.getHeight(), 16.0f);
    EXPECT_FALSE (lf.mainFont.isBold());
    EXPECT_EQ (lf.mainFont.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_FLOAT_EQ (lf.boldFont.getHeight(), 16.0f);
    EXPECT_TRUE (lf.boldFont.isBold());

    EXPECT_EQ (lf.findColour (juce::ListBox::backgroundColourId).getARGB(), 0xff17212bu);
    EXPECT_EQ (lf.findColour (juce::ComboBox::backgroundColourId), lf.windowBackgroundColour);
    EXPECT_EQ (lf.findColour (juce::ComboBox::textColourId), lf.textColour);
}

// The framework's shut-down deletes the shared instance. Deleting it here would take it
// from under every window and test of this program that still uses it, so the test
// has an instance of its own: the one of a process of its own.
TEST (PluginLookAndFeel, SingletonSurvivesTemporariesAndIsRebuiltAfterDeletion)
{
    const auto outcome = kestrelon::test::runInChildProcess ([]
    {
        std::string faults;
        const auto expect = [&faults] (bool holds, const char* fault) { faults += holds ? "" : std::string (fault) + "; "; };

        auto* first = LF::getInstance();
        expect (first != nullptr && LF::getInstance() == first, "two calls give two instances");

        {
            LF temporary;
            juce::ignoreUnused (temporary);
        }

        expect (LF::getInstance() == first, "a temporary took the instance with it");

        // What the framework's shut-down does to it.
        delete first;

        auto* second = LF::getInstance();
        expect (second != nullptr && LF::getInstance() == second, "no single new instance after the deletion");
        expect (second != nullptr && second->buttonDownColour.getARGB() == 0xff192532u, "the new instance lacks the palette");
        return faults;
    });

    ASSERT_TRUE (outcome.has_value());
    EXPECT_EQ (*outcome, "");
}

TEST (PluginLookAndFeel, OnlyTheSharedInstanceIsDeletedAtShutdown)
{
    // A look-and-feel that an owner deletes (a knob's own one) must not also be on
    // the framework's shut-down list, or it would be deleted twice.
    const auto own = std::make_unique<LF>();
    EXPECT_EQ (dynamic_cast<juce::DeletedAtShutdown*> (own.get()), nullptr);
    EXPECT_NE (dynamic_cast<juce::DeletedAtShutdown*> (LF::getInstance()), nullptr);
}

TEST (PluginLookAndFeel, SliderThumbRadiusFollowsTheSliderOrientation)
{
    cmn::PluginLookAndFeel lf;
    juce::Slider slider;

    struct Case { juce::Slider::SliderStyle style; int w, h, expected; };
    const Case cases[] = {
        { juce::Slider::LinearHorizontal,     200, 15, 7 },
        { juce::Slider::LinearHorizontal,     200, 60, 12 },
        { juce::Slider::LinearBar,            200, 9,  4 },
        { juce::Slider::TwoValueHorizontal,   200, 21, 10 },
        { juce::Slider::ThreeValueHorizontal, 200, 40, 12 },
        { juce::Slider::LinearVertical,       17, 200, 8 },
        { juce::Slider::RotaryVerticalDrag,   100, 9,  12 },
    };

    for (const auto& c : cases)
    {
        slider.setSliderStyle (c.style);
        slider.setSize (c.w, c.h);
        EXPECT_EQ (lf.getSliderThumbRadius (slider), c.expected) << "style " << (int) c.style;
    }
}
} // namespace

namespace
{
TEST (PluginLookAndFeel, FillRowBackgroundPaintsOnlyRealRowStates)
{
    cmn::PluginLookAndFeel lf;

    struct Case { int state; juce::uint32 expected; };
    const Case cases[] = { { 0, 0 }, { 1, 0xff202b36 }, { 2, 0xff2b5278 }, { 3, 0xff17212b }, { 4, 0 }, { -1, 0 } };

    for (const auto& c : cases)
    {
        juce::Image image (juce::Image::ARGB, 20, 10, true);
        {
            juce::Graphics g (image);
            lf.fillRowBackground (g, 5, 2, 10, 6, c.state);
        }
        EXPECT_EQ (image.getPixelAt (10, 5).getARGB(), c.expected) << "state " << c.state;
        EXPECT_EQ (image.getPixelAt (2, 5).getAlpha(), 0) << "outside the row, state " << c.state;
    }
}
} // namespace
