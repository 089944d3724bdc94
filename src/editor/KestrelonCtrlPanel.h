#pragma once

#include "editor/PluginControlPanel.h"

//==============================================================================
/**
    Kestrelon's pedal face: seven knobs (drive, blend, the four tone bands and level)
    on the panel image. "overdrive" and the framework's level and bypass parameters
    have no knob here.
*/
class KestrelonCtrlPanel : public cmn::PluginControlPanel,
                           private juce::Slider::Listener
{
public:
    explicit KestrelonCtrlPanel (cmn::PluginEditor& ownerEditor);
    ~KestrelonCtrlPanel() override;

    /** Makes a knob for each parameter with a place on the face (KestrelonPanelLayout),
        in the order of the processor's parameter list, then lays them out. */
    void createControls() override;

    /** Kestrelon has no context menu on its face. */
    void showContextMenu() override;

private:
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KestrelonCtrlPanel)
};
