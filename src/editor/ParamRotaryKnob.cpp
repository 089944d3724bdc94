#include "editor/ParamRotaryKnob.h"

#include "processor/PluginProcessor.h"

#include <cmath>

namespace cmn
{
namespace
{
// Nearest integer with halves going to the even neighbour (34.5 gives 34).
int roundHalfToEven (double value) noexcept
{
    return (int) std::nearbyint (value);
}

juce::Slider::TextEntryBoxPosition textBoxPositionFor (const ControlImageStrip* strip) noexcept
{
    if (strip != nullptr)
    {
        const auto& placement = strip->getPlacement();

        if (std::abs (placement.dx) > std::abs (placement.dy))
            return juce::Slider::TextBoxRight;
    }

    return juce::Slider::TextBoxBelow;
}
} // namespace

//==============================================================================
ParamRotaryKnob::ParamRotaryKnob (PluginProcessor& processorToUse, juce::RangedAudioParameter& parameter,
                                  std::unique_ptr<ControlImageStrip> strip)
    : ParamControlBase (processorToUse, std::move (strip)),
      paramID (parameter.getParameterID()),
      paramRange (parameter.getNormalisableRange())
{
    slider = std::make_unique<KnobSlider> (*this, textBoxPositionFor (imageStrip.get()));

    slider->setRange (paramRange.start, paramRange.end, paramRange.interval);

    if (juce::roundToInt (paramRange.end) > 10)
        slider->setNumDecimalPlacesToDisplay (0);

    slider->setValue (paramRange.convertFrom0to1 (parameter.getValue()), juce::dontSendNotification);

    // The value box is the knob's display; the slider's own pop-up bubble stays off.
    slider->setPopupDisplayEnabled (false, false, nullptr, 2000);

    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        processor.parameterTree, paramID, *slider);

    addAndMakeVisible (*slider);
    slider->toBack();
}

ParamRotaryKnob::~ParamRotaryKnob()
{
    // A look-and-feel must not die while a component still uses it.
    slider->setLookAndFeel (nullptr);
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
    setLookAndFeel (knobLookAndFeel.get());
    setOpaque (false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

ParamRotaryKnob::KnobSlider::~KnobSlider()
{
    setLookAndFeel (nullptr);
}

int ParamRotaryKnob::KnobSlider::getFrameIndex() const noexcept
{
    const auto* strip = ownerKnob.getImageStrip();
    const auto numFrames = strip != nullptr ? strip->getNumFrames() : 0;
    const auto span = getMaximum() - getMinimum();

    if (numFrames <= 0 || span <= 0.0)
        return 0;

    const auto proportion = (getValue() - getMinimum()) / span;
    return juce::jmax (0, (int) std::ceil (proportion * (numFrames - 1)));
}

void ParamRotaryKnob::KnobSlider::paint (juce::Graphics& g)
{
    const auto* strip = ownerKnob.getImageStrip();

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
    auto* label = juce::LookAndFeel_V2::createSliderTextBox (slider);

    label->setFont (mainFont);
    label->setBorderSize (juce::BorderSize<int> (0));
    label->setColour (juce::Label::outlineColourId, juce::Colour (0x00000000));
    label->setColour (juce::Label::outlineWhenEditingColourId, outlineColour);

    if (auto* knobSlider = dynamic_cast<KnobSlider*> (&slider))
    {
        const auto colour = knobSlider->getOwnerKnob().getValueTextColour();

        if (colour != juce::Colour (unsetTextColour))
            label->setColour (juce::Label::textColourId, colour);
    }

    label->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    return label;
}

juce::Slider::SliderLayout ParamRotaryKnob::KnobSlider::KnobSliderLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    const auto width = slider.getWidth();
    const auto height = slider.getHeight();
    const auto position = slider.getTextBoxPosition();

    juce::Slider::SliderLayout layout;
    layout.sliderBounds = { 0, 0, width, height };

    if (position == juce::Slider::NoTextBox)
        return layout;

    const bool sideways = position == juce::Slider::TextBoxLeft || position == juce::Slider::TextBoxRight;
    const auto reservedWidth = sideways ? 30 : 0;
    const auto reservedHeight = sideways ? 0 : 15;

    const auto boxW = juce::jmax (0, juce::jmin (width - reservedWidth, slider.getTextBoxWidth()));
    const auto boxH = juce::jmax (0, juce::jmin (height - reservedHeight, slider.getTextBoxHeight()));

    auto bw = roundHalfToEven (0.75 * boxW);

    if (sideways)
        bw = roundHalfToEven (0.75 * bw);

    switch (position)
    {
        case juce::Slider::TextBoxLeft:
        {
            const auto left = juce::jmin (bw, width);
            layout.sliderBounds = { left, 0, width - left, height };
            layout.textBoxBounds = { 0, 0, left, boxH };
            break;
        }

        case juce::Slider::TextBoxRight:
            // The box is centred in the strip right of a height x height square.
            layout.textBoxBounds = { width - (width - height - bw) / 2 - bw, (height - boxH) / 2, bw, boxH };
            break;

        case juce::Slider::TextBoxBelow:
            layout.sliderBounds = { 0, 0, width, height - juce::jmin (boxH, height) };
            layout.textBoxBounds = { (width - bw) / 2, height - boxH, bw, boxH };
            break;

        case juce::Slider::TextBoxAbove:
            layout.textBoxBounds = { 0, 0, bw, boxH };
            break;

        case juce::Slider::NoTextBox:
            break;
    }

    return layout;
}
} // namespace cmn
