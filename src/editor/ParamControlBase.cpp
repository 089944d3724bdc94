#include "editor/ParamControlBase.h"

namespace cmn
{
ParamControlBase::ParamControlBase (PluginProcessor& processorToUse, std::unique_ptr<ControlImageStrip> strip)
    : processor (processorToUse),
      imageStrip (std::move (strip))
{
    setOpaque (imageStrip == nullptr);
}

ParamControlBase::~ParamControlBase() = default;

void ParamControlBase::paint (juce::Graphics& g)
{
    // Only seen by a control without a strip: every knob's slider covers it.
    g.fillAll (juce::Colour (0xfff0e68c));
}

void ParamControlBase::resized()
{
}
} // namespace cmn
