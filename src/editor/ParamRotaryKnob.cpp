/*
 * Builds a rotary knob tied to one processor parameter. The constructor creates a KnobSlider and
 * gives it the parameter's range and current value. It then attaches the slider to the processor's
 * parameter tree, so later changes flow both ways. KnobSlider paints one frame of the owner's
 * image strip, picked from the slider's value, and falls back to the stock slider drawing without
 * a usable strip. Its look-and-feel styles the value-box label and asks ControlPanelLayout where
 * the knob and box go. The destructor clears the look-and-feel, then drops the attachment before
 * the slider.
 */
#include "editor/ParamRotaryKnob.h"

#include "editor/ControlPanelLayout.h"
#include "processor/PluginProcessor.h"

#include <cmath>

namespace cmn
{
namespace
{
// A null strip, or a placement without a right-hand value box, puts the box below the knob.
juce::Slider::TextEntryBoxPosition textBoxPositionFor (const ControlImageStrip* strip) noexcept
{
    if (strip != nullptr && strip->getPlacement().hasValueBoxOnRight())
        return juce::Slider::TextBoxRight;

    return juce::Slider::TextBoxBelow;
}

// Maps the slider's text-box position to the layout's side; NoTextBox gives none.
ControlPanelLayout::ValueBoxSide valueBoxSideOf (juce::Slider::TextEntryBoxPosition position) noexcept
{
    using Side = ControlPanelLayout::ValueBoxSide;

    switch (position)
    {
        case juce::Slider::TextBoxLeft:     return Side::left;
        case juce::Slider::TextBoxRight:    return Side::right;
        case juce::Slider::TextBoxAbove:    return Side::above;
        case juce::Slider::TextBoxBelow:    return Side::below;
        case juce::Slider::NoTextBox:       break;
    }

    return Side::none;
}
} // namespace

//==============================================================================
ParamRotaryKnob::ParamRotaryKnob (PluginProcessor& processorToUse, juce::RangedAudioParameter& parameter,
                                  std::unique_ptr<ControlImageStrip> strip)
    : ParamControlBase (processorToUse, std::move (strip)),
      paramID (parameter.getParameterID()),
      paramRange (parameter.getNormalisableRange())
{
    // The box side is chosen once, here, from the strip the knob was built with.
    slider = std::make_unique<KnobSlider> (*this, textBoxPositionFor (imageStrip.get()));

    slider->setRange (paramRange.start, paramRange.end, paramRange.interval);

    // The end is rounded first: an end of 10.4 keeps the default decimals, 10.6 rounds to 11 and
    // shows whole numbers.
    if (juce::roundToInt (paramRange.end) > 10)
        slider->setNumDecimalPlacesToDisplay (0);

    // The parameter's value is normalised, so it is mapped back into the range. It is set without
    // notification before the attachment exists, so nothing is sent back to the parameter.
    slider->setValue (paramRange.convertFrom0to1 (parameter.getValue()), juce::dontSendNotification);

    // The value box is the knob's display; the slider's own pop-up bubble stays off.
    slider->setPopupDisplayEnabled (false, false, nullptr, 2000);

    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        processor.parameterTree, paramID, *slider);

    addAndMakeVisible (*slider);
    // Keeps the slider beneath any other children of the knob.
    slider->toBack();
}

ParamRotaryKnob::~ParamRotaryKnob()
{
    // A look-and-feel must not die while a component still uses it.
    slider->setLookAndFeel (nullptr);
    // The attachment refers to the slider, so it must go first.
    attachment.reset();
    slider.reset();
}

void ParamRotaryKnob::paint (juce::Graphics&)
{
}

void ParamRotaryKnob::resized()
{
    slider->setBounds (getLocalBounds());
}

//==============================================================================
ParamRotaryKnob::KnobSlider::KnobSlider (ParamRotaryKnob& owner, juce::Slider::TextEntryBoxPosition textBoxPosition)
    : juce::Slider (juce::Slider::RotaryHorizontalVerticalDrag, textBoxPosition),
      ownerKnob (owner),
      knobLookAndFeel (std::make_unique<KnobSliderLookAndFeel>())
{
    // Editable value box, sized by the panel layout.
    setTextBoxStyle (textBoxPosition, false, ControlPanelLayout::valueBoxWidth, ControlPanelLayout::valueBoxHeight);
    setLookAndFeel (knobLookAndFeel.get());
    setOpaque (false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

ParamRotaryKnob::KnobSlider::~KnobSlider()
{
    // Cleared here because the knobLookAndFeel member is destroyed only after this body runs.
    setLookAndFeel (nullptr);
}

int ParamRotaryKnob::KnobSlider::getFrameIndex() const noexcept
{
    const auto* strip = ownerKnob.getImageStrip();
    const auto numFrames = strip != nullptr ? strip->getNumFrames() : 0;
    const auto span = getMaximum() - getMinimum();

    // No strip, an empty strip or an empty range shows frame 0.
    if (numFrames <= 0 || span <= 0.0)
        return 0;

    // Frames are chosen by rounding up. For a range of 0 to 100 with 64 frames, 50 gives 0.5 * 63
    // = 31.5 and so frame 32. The minimum gives frame 0, the maximum frame 63, and any value just
    // above the minimum already gives frame 1.
    const auto proportion = (getValue() - getMinimum()) / span;
    return juce::jmax (0, (int) std::ceil (proportion * (numFrames - 1)));
}

void ParamRotaryKnob::KnobSlider::paint (juce::Graphics& g)
{
    const auto* strip = ownerKnob.getImageStrip();

    // Without a valid strip image the stock rotary slider is drawn.
    if (strip == nullptr || strip->getEntry() == nullptr || ! strip->getEntry()->image.isValid())
    {
        juce::Slider::paint (g);
        return;
    }

    // The frame is drawn with the opacity of this colour: a hovered knob shows at 90 %.
    const auto alpha = (isMouseOverOrDragging() && isEnabled()) ? 230 : 255;
    g.setColour (juce::Colour (0xffc0c0c0).withAlpha ((juce::uint8) alpha));
    strip->drawFrame (g, (unsigned int) getFrameIndex(), getLocalBounds().toFloat());
}

//==============================================================================
juce::Label* ParamRotaryKnob::KnobSlider::KnobSliderLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    // The base class's text box is restyled rather than built anew.
    auto* label = juce::LookAndFeel_V2::createSliderTextBox (slider);

    label->setFont (mainFont);
    label->setBorderSize (juce::BorderSize<int> (0));
    // The outline is transparent while idle and shows only while the text is being edited.
    label->setColour (juce::Label::outlineColourId, juce::Colour (0x00000000));
    label->setColour (juce::Label::outlineWhenEditingColourId, outlineColour);

    if (auto* knobSlider = dynamic_cast<KnobSlider*> (&slider))
    {
        const auto colour = knobSlider->getOwnerKnob().getValueTextColour();

        // A colour equal to unsetTextColour leaves the look-and-feel's text colour in place.
        if (colour != juce::Colour (unsetTextColour))
            label->setColour (juce::Label::textColourId, colour);
    }

    label->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    return label;
}

juce::Slider::SliderLayout ParamRotaryKnob::KnobSlider::KnobSliderLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    // Knob and value-box areas come from the shared panel layout, for the box side and size the
    // slider was given.
    const auto areas = ControlPanelLayout::layOutKnob (valueBoxSideOf (slider.getTextBoxPosition()),
                                                       slider.getWidth(), slider.getHeight(),
                                                       slider.getTextBoxWidth(), slider.getTextBoxHeight());
    return { areas.knob, areas.valueBox };
}
} // namespace cmn
