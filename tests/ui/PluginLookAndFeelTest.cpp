#include "ui/PluginLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
struct PaletteEntry
{
    const char* name;
    const juce::Colour cmn::PluginLookAndFeel::* member;
    juce::uint32 argb;
};

class PaletteTest : public ::testing::TestWithParam<PaletteEntry> {};

TEST_P (PaletteTest, HasItsFixedValue)
{
    const auto& entry = GetParam();
    cmn::PluginLookAndFeel lf;
    EXPECT_EQ ((lf.*entry.member).getARGB(), entry.argb) << entry.name;
}

using LF = cmn::PluginLookAndFeel;

// The derived values (button down, button text) are spelled out here so that a
// change in the colour arithmetic shows as a failure.
INSTANTIATE_TEST_SUITE_P (Colours, PaletteTest, ::testing::Values (
    PaletteEntry { "titleBarColour",         &LF::titleBarColour,         0xff17212b },
    PaletteEntry { "titleButtonHoverColour", &LF::titleButtonHoverColour, 0xff2c3847 },
    PaletteEntry { "closeButtonHoverColour", &LF::closeButtonHoverColour, 0xffe92539 },
    PaletteEntry { "windowBackgroundColour", &LF::windowBackgroundColour, 0xff0e1621 },
    PaletteEntry { "panelColour",            &LF::panelColour,            0xff17212b },
    PaletteEntry { "accentColour",           &LF::accentColour,           0xff276899 },
    PaletteEntry { "outlineColour",          &LF::outlineColour,          0xff484848 },
    PaletteEntry { "textColour",             &LF::textColour,             0xfffcfcfc },
    PaletteEntry { "secondaryTextColour",    &LF::secondaryTextColour,    0xff708499 },
    PaletteEntry { "highlightColour",        &LF::highlightColour,        0xff6ab2f2 },
    PaletteEntry { "buttonColour",           &LF::buttonColour,           0xff1d2a39 },
    PaletteEntry { "buttonHoverColour",      &LF::buttonHoverColour,      0xff233446 },
    PaletteEntry { "buttonDownColour",       &LF::buttonDownColour,       0xff192532 },
    PaletteEntry { "buttonTextColour",       &LF::buttonTextColour,       0xbffcfcfc }),
    [] (const auto& paramInfo) { return std::string (paramInfo.param.name); });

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

TEST (PluginLookAndFeel, SingletonSurvivesTemporariesAndIsRebuiltAfterDeletion)
{
    auto* first = LF::getInstance();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (LF::getInstance(), first);

    {
        LF temporary;
        juce::ignoreUnused (temporary);
    }
    EXPECT_EQ (LF::getInstance(), first);

    // What the framework's shut-down does to it.
    delete first;

    auto* second = LF::getInstance();
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (second->buttonDownColour.getARGB(), 0xff192532u);
    EXPECT_EQ (LF::getInstance(), second);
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
