/*
 * Checks ParamRotaryKnob in two ways. The first paints the slider at several values and compares
 * the result with every frame of its image strip, to find which frame the value chose. The second
 * builds knobs from rows of KestrelonPanelLayout and checks that the text box sits right of or
 * below the knob, with the expected bounds, text, font height and colour.
 */
#include "EditorTestSupport.h"

#include "editor/KestrelonPanelLayout.h"
#include "editor/ParamRotaryKnob.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using cmn::ControlImageStrip;
using cmn::ControlStripPlacement;
using cmn::ParamRotaryKnob;

juce::RangedAudioParameter& parameter (KestrelonProcessor& processor, const juce::String& id)
{
    auto* p = processor.parameterTree.getParameter (id);
    // jassert stops only in debug builds; an unknown id leaves a null dereference.
    jassert (p != nullptr);
    return *p;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    // Differing sizes fail before any pixel is read; after that every pixel must match exactly.
    if (a.getBounds() != b.getBounds())
        return false;

    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (da.getPixelColour (x, y) != db.getPixelColour (x, y))
                return false;

    return true;
}

// A 64 x 64 knob draws its frame unscaled, so what it paints is one of the strip's
// frames pixel for pixel; the test finds which.
TEST (RotaryKnob, ValueChoosesTheFrameShown)
{
    KestrelonProcessor processor;
    ParamRotaryKnob knob (processor, parameter (processor, "drive"),
                          std::make_unique<ControlImageStrip> (ControlStripPlacement { 0, 0, 1, 1, 0, 0, 64, 64 }));
    knob.setSize (64, 64);

    const auto* entry = knob.getImageStrip()->getEntry();
    ASSERT_NE (entry, nullptr);
    ASSERT_EQ (entry->frameW, 64);
    ASSERT_EQ (entry->frameH, 64);
    // The strip holds 127 frames of 64 x 64, stacked so frame n starts at y = n * 64.
    ASSERT_EQ (knob.getImageStrip()->getNumFrames(), 127);

    // The ends map to frames 0 and 126, and the midpoint 50 to 63, half of 126.
    const struct { double value; int frame; } cases[] { { 0, 0 }, { 1, 2 }, { 50, 63 }, { 100, 126 } };

    for (const auto& c : cases)
    {
        // Synchronous notification makes the knob update before it is painted.
        knob.getSlider().setValue (c.value, juce::sendNotificationSync);

        juce::Image painted (juce::Image::ARGB, 64, 64, true);
        {
            juce::Graphics g (painted);
            knob.getSlider().paint (g);
        }

        // Collecting every match checks both that the expected frame matches and that no other
        // frame does.
        std::vector<int> matches;
        for (int frame = 0; frame < 127; ++frame)
            if (samePixels (painted, entry->image.getClippedImage ({ 0, frame * 64, 64, 64 })))
                matches.push_back (frame);

        EXPECT_EQ (matches, std::vector<int> { c.frame }) << "value " << c.value;
    }
}

// Returns the slider's first Label child, its text box, or null when there is none.
juce::Label* textBoxOf (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;

    return nullptr;
}

TEST (RotaryKnob, TextBoxRightOrBelowFromTheFrameOffset)
{
    const struct
    {
        const char* id;
        int width, height;
        juce::Slider::TextEntryBoxPosition position;
        juce::Rectangle<int> sliderArea, textBox;
        const char* text;
    } cases[] {
        { "bass",  91,  50, juce::Slider::TextBoxRight, { 0, 0, 91, 50 }, { 54, 15, 34, 20 }, "50" },  // 34.5 rounds to even
        { "drive", 74, 105, juce::Slider::TextBoxBelow, { 0, 0, 74, 85 }, { 9, 85, 56, 20 }, "50" },   // 55.5 rounds to even
        { "blend", 57,  88, juce::Slider::TextBoxBelow, { 0, 0, 57, 68 }, { 7, 68, 43, 20 }, "100" },
    };

    KestrelonProcessor processor;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        // Dereferences the match, so each id must be a row of the layout table.
        const auto& row = *std::find_if (KestrelonPanelLayout::knobs.begin(), KestrelonPanelLayout::knobs.end(),
                                         [&] (const auto& r) { return juce::String (r.paramID) == c.id; });

        ParamRotaryKnob knob (processor, parameter (processor, c.id), std::make_unique<ControlImageStrip> (row.placement));
        knob.setValueTextColour (juce::Colours::black);
        // Sends a look-and-feel change so the text box takes the new colour before the checks.
        knob.getSlider().sendLookAndFeelChange();
        knob.setSize (c.width, c.height);

        auto& slider = knob.getSlider();
        EXPECT_EQ (slider.getBounds(), knob.getLocalBounds());
        EXPECT_EQ (slider.getTextBoxPosition(), c.position);

        // The look-and-feel's computed layout and the real label bounds must agree with each other
        // and with the row.
        const auto layout = slider.getLookAndFeel().getSliderLayout (slider);
        EXPECT_EQ (layout.sliderBounds, c.sliderArea);
        EXPECT_EQ (layout.textBoxBounds, c.textBox);

        auto* box = textBoxOf (slider);
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (box->getBounds(), c.textBox);
        EXPECT_EQ (box->getText(), c.text);
        EXPECT_EQ (box->getFont().getHeight(), 16.0f);
        EXPECT_EQ (box->findColour (juce::Label::textColourId), juce::Colours::black);
    }
}
} // namespace
