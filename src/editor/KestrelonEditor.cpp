/*
 * Builds the Kestrelon editor as a resizable 1024 x 600 framework editor whose control panel is a
 * KestrelonCtrlPanel; painting is left entirely to the base editor.
 */
#include "editor/KestrelonEditor.h"

#include "editor/KestrelonCtrlPanel.h"
#include "processor/KestrelonProcessor.h"

KestrelonEditor::KestrelonEditor (KestrelonProcessor& processorToUse)
    : cmn::PluginEditor (processorToUse)
{
    setResizable (true, true);
    setSize (1024, 600);
}

KestrelonEditor::~KestrelonEditor() = default;

std::unique_ptr<cmn::PluginControlPanel> KestrelonEditor::createControlPanel()
{
    return std::make_unique<KestrelonCtrlPanel> (*this);
}

void KestrelonEditor::paint (juce::Graphics& g)
{
    cmn::PluginEditor::paint (g);
}
