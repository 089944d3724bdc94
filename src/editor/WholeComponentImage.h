#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace cmn
{
//==============================================================================
/**
    A component's whole drawing (children included) kept in an image at its size and
    the display's pixel scale, and copied 1:1 onto the screen, at the component's alpha.

    Any repaint inside the component marks the whole image stale, and it is drawn again
    in one piece: an image resampled over a part of the component would start its rows
    at other columns and come out a shade different from the image drawn whole.
*/
class WholeComponentImage  : public juce::CachedComponentImage
{
public:
    explicit WholeComponentImage (juce::Component& componentToDraw) : owner (componentToDraw) {}

    void paint (juce::Graphics&) override;
    bool invalidateAll() override                          { upToDate = false; return true; }
    bool invalidate (const juce::Rectangle<int>&) override { upToDate = false; return true; }
    void releaseResources() override                       { image = {}; }

private:
    juce::Component& owner;
    juce::Image image;
    bool upToDate = false;

    JUCE_DECLARE_NON_COPYABLE (WholeComponentImage)
};
} // namespace cmn
