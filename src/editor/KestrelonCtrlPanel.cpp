/*
 * Builds Kestrelon's knobs: each ranged parameter whose ID is listed in KestrelonPanelLayout gets
 * a ParamRotaryKnob, with a film strip placed as that table says. The panel is laid out once,
 * after all knobs are added.
 */
#include "editor/KestrelonCtrlPanel.h"

#include "editor/KestrelonPanelLayout.h"
#include "editor/ParamRotaryKnob.h"
#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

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
        // Parameters that are not ranged can't drive a knob and are skipped.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

        if (ranged == nullptr)
            continue;

        for (const auto& knob : KestrelonPanelLayout::knobs)
        {
            if (ranged->getParameterID() != knob.paramID)
                continue;

            auto control = std::make_unique<cmn::ParamRotaryKnob> (
                processor, *ranged, std::make_unique<cmn::ControlImageStrip> (knob.placement));

            // Black value text on the face's light value windows.
            control->setValueTextColour (juce::Colours::black);
            // Resends the look-and-feel change so the slider restyles with the colour just set.
            control->getSlider().sendLookAndFeelChange();

            addControl (std::move (control));
            // Each parameter gets one knob, from its first match in the table.
            break;
        }
    }

    resized();
}

void KestrelonCtrlPanel::showContextMenu()
{
}
