/*
 * Checks the control panel inside the product's editor: where its seven knobs sit, how its shared
 * knob image is counted and freed, that its opaque area hides what lies behind it, and how mouse
 * drags move it. The drag tests swap in an editor whose createControlPanel override builds a
 * CountingPanel, so a right-click can be counted without opening a menu. Each drag test feeds
 * mouseDown, mouseDrag and mouseUp straight to the panel, then reads both its bounds and the
 * centre fractions the processor keeps.
 */
#include "EditorTestSupport.h"

#include "editor/ParamRotaryKnob.h"

#include <gtest/gtest.h>

namespace
{
using kestrelon::test::createKestrelonEditor;
using kestrelon::test::mouseEventAt;

TEST (ControlPanel, SevenKnobsOnThePedalFace)
{
    KestrelonProcessor processor;
    auto editor = createKestrelonEditor (processor);
    ASSERT_NE (editor, nullptr);

    auto* panel = editor->getControlPanel();
    ASSERT_NE (panel, nullptr);
    // With the editor at its created size, the panel keeps these fixed pixel measures, and the
    // knob bounds below are in the panel's own coordinates.
    EXPECT_EQ (panel->getWidth(), 853);
    EXPECT_EQ (panel->getHeight(), 206);

    const struct { const char* id; juce::Rectangle<int> bounds; juce::Slider::TextEntryBoxPosition box; } expected[] {
        { "drive",    {  54,  70, 74, 105 }, juce::Slider::TextBoxBelow },
        { "blend",    { 168,  89, 57,  88 }, juce::Slider::TextBoxBelow },
        { "bass",     { 279, 124, 91,  50 }, juce::Slider::TextBoxRight },
        { "middle",   { 380, 124, 91,  50 }, juce::Slider::TextBoxRight },
        { "treble",   { 480, 124, 91,  50 }, juce::Slider::TextBoxRight },
        { "presence", { 580, 124, 91,  50 }, juce::Slider::TextBoxRight },
        { "level",    { 726,  70, 74, 105 }, juce::Slider::TextBoxBelow },
    };

    // Created, and children, in the order of the processor's parameter list.
    const auto& controls = panel->getControls();
    ASSERT_EQ (controls.size(), 7);

    for (int i = 0; i < 7; ++i)
    {
        auto* knob = dynamic_cast<cmn::ParamRotaryKnob*> (controls[i]);
        ASSERT_NE (knob, nullptr);
        EXPECT_EQ (knob->getParamID(), expected[i].id);
        EXPECT_EQ (knob->getBounds(), expected[i].bounds) << expected[i].id;
        EXPECT_EQ (knob->getSlider().getTextBoxPosition(), expected[i].box) << expected[i].id;
        // The knob's index among the panel's children must match its index in getControls.
        EXPECT_EQ (panel->getChildComponent (i), knob);
    }

    // Seven strips share one decoded image, freed with the editor.
    EXPECT_EQ (cmn::ControlImageStrip::getUseCount (cmn::ControlImageStrip::knobStripResourceId), 7);
    editor.reset();
    // The count falls to zero only when every knob holding the strip has been destroyed with the
    // editor, and the decoded image then leaves the cache.
    EXPECT_EQ (cmn::ControlImageStrip::getUseCount (cmn::ControlImageStrip::knobStripResourceId), 0);
    EXPECT_FALSE (cmn::ControlImageStrip::isCached (cmn::ControlImageStrip::knobStripResourceId));
}

TEST (ControlPanel, ItsOpaqueAreaShowsNothingOfWhatLiesUnder)
{
    KestrelonProcessor processor;
    auto editor = createKestrelonEditor (processor);
    auto* panel = editor->getControlPanel();

    // The spectrum leaves this area out when its curves move: nothing of them may show there.
    const auto opaque = panel->getOpaqueArea();
    // The opaque area is the panel's bounds inset by one pixel on each side, so its outer border
    // may blend with what lies under it.
    EXPECT_EQ (opaque, panel->getLocalBounds().reduced (1));

    // The image starts fully transparent, so any pixel the panel paints with less than full alpha
    // keeps a trace of transparency and is counted below.
    juce::Image image (juce::Image::ARGB, panel->getWidth(), panel->getHeight(), true);
    {
        juce::Graphics g (image);
        panel->paintEntireComponent (g, true);
    }

    int seeThrough = 0;

    for (int y = opaque.getY(); y < opaque.getBottom(); ++y)
        for (int x = opaque.getX(); x < opaque.getRight(); ++x)
            seeThrough += image.getPixelAt (x, y).getAlpha() < 255 ? 1 : 0;

    EXPECT_EQ (seeThrough, 0);
}

//==============================================================================
/** The product's panel with a hook that counts its calls. */
class CountingPanel : public KestrelonCtrlPanel
{
public:
    using KestrelonCtrlPanel::KestrelonCtrlPanel;
    void showContextMenu() override    { ++hookCalls; }
    int hookCalls = 0;
};

class CountingEditor : public KestrelonEditor
{
public:
    using KestrelonEditor::KestrelonEditor;
    // Handing the editor a CountingPanel makes getControlPanel return one, which the dynamic_cast
    // in SetUp relies on.
    std::unique_ptr<cmn::PluginControlPanel> createControlPanel() override    { return std::make_unique<CountingPanel> (*this); }
};

class ControlPanelDrag : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kestrelon::test::ScopedStandaloneApp standalone;
        editor = std::make_unique<CountingEditor> (processor);
        editor->setSize (973, 600);
        editor->initialise();
        panel = dynamic_cast<CountingPanel*> (editor->getControlPanel());
        ASSERT_NE (panel, nullptr);
    }

    /** Presses at a point of the panel and drags by an offset. */
    void drag (juce::Point<float> offset, juce::ModifierKeys mods)
    {
        const juce::Point<float> down (100.0f, 100.0f);
        panel->mouseDown (mouseEventAt (*panel, down, down, mods));
        panel->mouseDrag (mouseEventAt (*panel, down + offset, down, mods, true));
        // The release carries no buttons, as a real button release does, while the press and drag
        // carry the modifiers under test.
        panel->mouseUp (mouseEventAt (*panel, down + offset, down, juce::ModifierKeys(), true));
    }

    KestrelonProcessor processor;
    std::unique_ptr<CountingEditor> editor;
    CountingPanel* panel = nullptr;
};

TEST_F (ControlPanelDrag, FollowsThePointerInsideTheSpectrumArea)
{
    // Spectrum area (0, 30, 973, 460); the default centre (0.5, 0) puts the panel at the top.
    ASSERT_EQ (panel->getBounds(), juce::Rectangle<int> (60, 30, 853, 206));

    drag ({ 50.0f, 100.0f }, juce::ModifierKeys::leftButtonModifier);

    // The panel moves by the whole offset: (60, 30) plus (50, 100) gives (110, 130).
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (110, 130, 853, 206));
    // The stored centre is the panel's integer centre over the area's size: x is 110 + 853 / 2 =
    // 536 out of 973, and y is 130 + 103 - 30 = 203 out of 460.
    EXPECT_FLOAT_EQ (processor.controlPanelCentre.x, 536.0f / 973.0f);
    EXPECT_FLOAT_EQ (processor.controlPanelCentre.y, 203.0f / 460.0f);
    EXPECT_EQ (panel->hookCalls, 0);
}

TEST_F (ControlPanelDrag, PastTheEdgeStopsAtTheEdgeWithClampedFractions)
{
    drag ({ 1000.0f, -500.0f }, juce::ModifierKeys::leftButtonModifier);

    // The right edge stops at 973 - 853 = 120 and the top at the area's top, 30, while the raw
    // centre fractions, above 1 and below 0, are clamped.
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (120, 30, 853, 206));
    EXPECT_EQ (processor.controlPanelCentre, juce::Point<float> (1.0f, 0.0f));

    drag ({ -2000.0f, 900.0f }, juce::ModifierKeys::leftButtonModifier);

    // Now x stops at 0 and y at 30 + 460 - 206 = 284, with the fractions clamped to 0 and 1.
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 284, 853, 206));
    EXPECT_EQ (processor.controlPanelCentre, juce::Point<float> (0.0f, 1.0f));
}

TEST_F (ControlPanelDrag, RightClickCallsTheHookAndDoesNotMove)
{
    const auto before = panel->getBounds();
    const auto centreBefore = processor.controlPanelCentre;

    drag ({ 80.0f, 60.0f }, juce::ModifierKeys::rightButtonModifier);

    EXPECT_EQ (panel->hookCalls, 1);
    // A right-button drag neither moves the panel nor changes the stored centre.
    EXPECT_EQ (panel->getBounds(), before);
    EXPECT_EQ (processor.controlPanelCentre, centreBefore);
}
} // namespace
