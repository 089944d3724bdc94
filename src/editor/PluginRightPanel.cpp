/*
 * Draws a plain panel-coloured fill with one close icon in its top-right corner; a click on the
 * icon only hides the panel, leaving it in place to be shown again.
 */
#include "editor/PluginRightPanel.h"

#include "ui/BinResManager.h"
#include "ui/IconButtons.h"
#include "ui/PluginLookAndFeel.h"

namespace cmn
{
PluginRightPanel::PluginRightPanel (PluginEditor& editorToUse)
    : editor (&editorToUse)
{
    setOpaque (true);

    closeButton = createIconButton (BinResManager::closeIconId);
    closeButton->onClick = [this] { setVisible (false); };
    addAndMakeVisible (*closeButton);

    setSize (defaultWidth, defaultWidth);
}

PluginRightPanel::~PluginRightPanel()
{
    closeButton.reset();
}

void PluginRightPanel::paint (juce::Graphics& g)
{
    g.fillAll (PluginLookAndFeel::getInstance()->panelColour);
}

void PluginRightPanel::resized()
{
    closeButton->setEdgeIndent (7);
    // The 26-pixel icon sits 2 pixels in from the top and right edges.
    closeButton->setBounds (getWidth() - 28, 2, 26, 26);
}
} // namespace cmn
