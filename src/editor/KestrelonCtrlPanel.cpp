#include "editor/KestrelonCtrlPanel.h"

#include "editor/ParamRotaryKnob.h"
#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

// Fractions of the face measured on the panel art; the frame offsets lift the big
// knobs above their value window and move the tone knobs left of theirs.
const std::array<KestrelonCtrlPanel::KnobPlacement, 7> KestrelonCtrlPanel::knobPlacements {{
    { "drive",    { 0.0644783, 0.34466,  0.0855803, 0.504854,   0, -14, 64, 64 } },
    { "blend",    { 0.196952,  0.436893, 0.0656506, 0.417476,   0, -15, 64, 64 } },
    { "bass",     { 0.328253,  0.606796, 0.10551,   0.237864, -25,   0, 64, 64 } },
    { "middle",   { 0.445487,  0.606796, 0.10551,   0.237864, -25,   0, 64, 64 } },
    { "treble",   { 0.563892,  0.606796, 0.10551,   0.237864, -25,   0, 64, 64 } },
    { "presence", { 0.681125,  0.606796, 0.10551,   0.237864, -25,   0, 64, 64 } },
    { "level",    { 0.851114,  0.34466,  0.0855803, 0.504854,   0, -14, 64, 64 } },
}};

KestrelonCtrlPanel::KestrelonCtrlPanel (cmn::PluginEditor& editor)
    : cmn::PluginControlPanel (editor)
{
}

KestrelonCtrlPanel::~KestrelonCtrlPanel() = default;

void KestrelonCtrlPanel::createControls()
{
    auto& processor = ownerEditor.getPluginProcessor();

    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

        if (ranged == nullptr)
            continue;

        for (const auto& knob : knobPlacements)
        {
            if (ranged->getParameterID() != knob.paramID)
                continue;

            auto control = std::make_unique<cmn::ParamRotaryKnob> (
                processor, *ranged, std::make_unique<cmn::ControlImageStrip> (knob.placement));

            // Black value text on the face's light value windows.
            control->setValueTextColour (juce::Colours::black);
            control->getSlider().sendLookAndFeelChange();

            addControl (std::move (control));
            break;
        }
    }

    resized();
}

void KestrelonCtrlPanel::showContextMenu()
{
}
