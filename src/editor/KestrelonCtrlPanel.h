#pragma once

#include "editor/PluginControlPanel.h"

//==============================================================================
/**
    Kestrelon's control panel, the pedal face: seven knobs (drive, blend, the four
    tone bands and level) on the panel image. "overdrive" and the framework's level
    and bypass parameters have no knob here.
*/
class KestrelonCtrlPanel : public cmn::PluginControlPanel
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
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KestrelonCtrlPanel)
};
