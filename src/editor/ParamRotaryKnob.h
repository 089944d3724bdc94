#pragma once

#include "editor/ParamControlBase.h"
#include "ui/PluginLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace cmn
{
//==============================================================================
/**
    A rotary knob bound to one processor parameter, drawn from the shared film strip.

    The knob's slider is attached to the parameter through the processor's parameter
    tree, so turning it, typing into its text box, undo and presets all go through the
    parameter. The frame follows the slider's position; the strip placement shifts and
    scales it, and decides whether the value box sits below the knob or to its right.
    Message thread only.
*/
class ParamRotaryKnob : public ParamControlBase
{
public:
    /** `strip` may be null: the knob then draws as a standard rotary slider. */
    ParamRotaryKnob (PluginProcessor& processor, juce::RangedAudioParameter& parameter,
                     std::unique_ptr<ControlImageStrip> strip);
    ~ParamRotaryKnob() override;

    //==============================================================================
    class KnobSlider : public juce::Slider
    {
    public:
        /** The look-and-feel of a knob's slider: the program's own, with the knob's
            value box (font, no border, the knob's text colour) and its layout. */
        class KnobSliderLookAndFeel : public PluginLookAndFeel
        {
        public:
            juce::Label* createSliderTextBox (juce::Slider&) override;
            juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;
        };

        KnobSlider (ParamRotaryKnob& ownerKnob, juce::Slider::TextEntryBoxPosition textBoxPosition);
        ~KnobSlider() override;

        ParamRotaryKnob& getOwnerKnob() const noexcept    { return ownerKnob; }

        /** The strip frame that shows the slider's current value. */
        int getFrameIndex() const noexcept;

        void paint (juce::Graphics&) override;

    private:
        ParamRotaryKnob& ownerKnob;
        std::unique_ptr<KnobSliderLookAndFeel> knobLookAndFeel;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobSlider)
    };

    //==============================================================================
    /** The colour meaning "no value text colour set": the look-and-feel's own is used. */
    static constexpr juce::uint32 unsetTextColour = 0x00ffffff;

    /** Sets the value text colour; call the slider's sendLookAndFeelChange() after it
        so the text box is built again. */
    void setValueTextColour (juce::Colour colour) noexcept    { valueTextColour = colour; }
    juce::Colour getValueTextColour() const noexcept          { return valueTextColour; }

    KnobSlider& getSlider() const noexcept                    { return *slider; }
    const juce::String& getParamID() const noexcept           { return paramID; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    std::unique_ptr<KnobSlider> slider;
    juce::Colour valueTextColour { unsetTextColour };
    juce::String paramID;
    juce::NormalisableRange<float> paramRange;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamRotaryKnob)
};
} // namespace cmn
