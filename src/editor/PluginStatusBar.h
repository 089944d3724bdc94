#pragma once

#include "editor/VUMeter.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace cmn
{

class PluginEditor;

/**
    The bar along the bottom of the editor: the input and output level meters with
    their volume sliders bound to "in_level" and "out_level", and the bypass switch
    bound to "bypass". Slider and switch changes go through the parameter tree's
    undo manager, so the toolbar's undo and redo cover them.

    Message thread only.
*/
class PluginStatusBar  : public juce::Component
{
public:
    /** A toggle button drawn as its caption "Bypass:" followed by a two-state switch
        image (off above, on below); a plain framework toggle when the image is missing. */
    class BypassSwitch  : public juce::ToggleButton
    {
    public:
        BypassSwitch();

        void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    private:
        juce::Image switchImage;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BypassSwitch)
    };

    explicit PluginStatusBar (PluginEditor& editor);
    ~PluginStatusBar() override;

    VUMeter& getInputMeter() noexcept              { return inputMeter; }
    VUMeter& getOutputMeter() noexcept             { return outputMeter; }
    BypassSwitch& getBypassSwitch() noexcept       { return bypassSwitch; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;

    PluginEditor& editor;
    VUMeter inputMeter;
    VUMeter outputMeter;
    BypassSwitch bypassSwitch;
    juce::OwnedArray<SliderAttachment> levelAttachments;
    std::unique_ptr<juce::ButtonParameterAttachment> bypassAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginStatusBar)
};

} // namespace cmn
