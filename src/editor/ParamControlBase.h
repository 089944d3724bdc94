#pragma once

#include "editor/ControlImageStrip.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace cmn
{
class PluginProcessor;

//==============================================================================
/**
    Base of the controls bound to a processor parameter on the control panel.

    It keeps the processor whose parameter tree the control uses and owns the
    control's film strip, which also says where the control sits on the panel.
    Without a strip the control is opaque and paints a plain fill.
*/
class ParamControlBase : public juce::Component
{
public:
    ParamControlBase (PluginProcessor& processor, std::unique_ptr<ControlImageStrip> imageStrip);
    ~ParamControlBase() override;

    /** The control's strip, or nullptr. */
    ControlImageStrip* getImageStrip() const noexcept    { return imageStrip.get(); }

    PluginProcessor& getProcessor() const noexcept        { return processor; }

    void paint (juce::Graphics&) override;
    void resized() override;

protected:
    PluginProcessor& processor;
    std::unique_ptr<ControlImageStrip> imageStrip;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamControlBase)
};
} // namespace cmn
