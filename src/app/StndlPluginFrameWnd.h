#pragma once

#include "app/StndlPluginHolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace cmn
{
/**
    The stand-alone plug-in frame window: the program's only top-level window.

    It creates and owns the holder (and through it the processor and the audio
    device), shows the processor's editor in a StndlPluginClientWnd, starts where
    it was last closed and stores its position when it goes.
*/
class StndlPluginFrameWnd : public juce::DocumentWindow
{
public:
    /** Settings keys of the window's top-left corner. */
    static constexpr const char* posXKey = "posX";
    static constexpr const char* posYKey = "posY";

    /** Stored coordinate meaning "no position known". */
    static constexpr int unsetPosition = -100;

    StndlPluginFrameWnd (const juce::String& title,
                         juce::Colour backgroundColour,
                         juce::PropertySet* settingsToUse,
                         const juce::String& preferredDefaultDeviceName = {},
                         const juce::Array<StndlPluginHolder::PluginInOuts>& channelConfiguration = {});

    ~StndlPluginFrameWnd() override;

    void closeButtonPressed() override;

    /** Once the window shows, the holder's messages to the player (those from the
        start and every later one) show over its content. */
    void visibilityChanged() override;

    virtual StndlPluginHolder* getPluginHolder()      { return pluginHolder.get(); }

    /**
        Where the window starts.

        A stored position (both coordinates other than unsetPosition) is kept
        inside the user area of the display it lies on, so the whole window shows
        when it fits and its top-left corner shows when it does not; with no such
        display it is kept as it is. Otherwise the window is centred on the main
        display's user area, or stays where it is when there is no main display.

        @param stored              the stored top-left corner
        @param current             the window's bounds before placing (its size is kept)
        @param displayForStored    user area of the display for the stored bounds
        @param mainDisplay         user area of the main display
    */
    static juce::Rectangle<int> computeInitialBounds (juce::Point<int> stored,
                                                      juce::Rectangle<int> current,
                                                      std::optional<juce::Rectangle<int>> displayForStored,
                                                      std::optional<juce::Rectangle<int>> mainDisplay);

private:
    juce::Rectangle<int> getInitialBounds() const;

    juce::PropertySet* settings = nullptr;
    std::unique_ptr<StndlPluginHolder> pluginHolder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StndlPluginFrameWnd)
};
} // namespace cmn
