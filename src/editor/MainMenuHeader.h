#pragma once

#include "editor/PluginEditor.h"

namespace cmn
{
/**
    The main menu's title bar in the side panel: the accent colour with the product
    icon at its left. Message thread only.
*/
class PluginEditor::MainMenuHeader  : public juce::Component
{
public:
    /** A header with the embedded product icon (none drawn when it cannot be read). */
    MainMenuHeader();

    ~MainMenuHeader() override;

    static constexpr int headerWidth = 250;
    static constexpr int headerHeight = 60;

    /** Where the logo goes in a header of the given size. */
    static juce::Rectangle<int> getLogoBounds (int width, int height);

    void paint (juce::Graphics&) override;

private:
    juce::Image logo;
    juce::Image scaledLogo;   // the logo shrunk smoothly to the size it was last drawn at

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainMenuHeader)
};
} // namespace cmn
