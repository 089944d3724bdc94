#include "editor/MainMenuHeader.h"

#include "editor/BinResManager.h"
#include "editor/PluginLookAndFeel.h"

namespace cmn
{
namespace
{
constexpr int logoTop = 15;
constexpr int logoSize = 30;
} // namespace

PluginEditor::MainMenuHeader::MainMenuHeader()
    : logo (BinResManager::getImage (BinResManager::productIconId))
{
    setSize (headerWidth, headerHeight);
}

PluginEditor::MainMenuHeader::~MainMenuHeader() = default;

juce::Rectangle<int> PluginEditor::MainMenuHeader::getLogoBounds (int width, int height)
{
    const auto top = juce::jmin (height, logoTop);
    const auto boxHeight = juce::jmin (height - top, logoSize);
    return { juce::jmin (width, boxHeight / 2), top, logoSize, boxHeight };
}

void PluginEditor::MainMenuHeader::paint (juce::Graphics& g)
{
    g.fillAll (PluginLookAndFeel::getInstance()->accentColour);

    if (logo.isValid())
        g.drawImage (logo, getLogoBounds (getWidth(), getHeight()).toFloat(), juce::RectanglePlacement::stretchToFit);
}
} // namespace cmn
