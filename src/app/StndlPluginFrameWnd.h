#pragma once

#include "app/StndlPluginHolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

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

    /** Quits as every other way does (juce::JUCEApplicationBase::systemRequestedQuit):
        the state is stored, an open dialog is closed with the answer Cancel, the
        settings are written. The close button (a QuitControl) works while a dialog or
        a modal window of the program is open too. */
    void closeButtonPressed() override;

    void lookAndFeelChanged() override;

    /** Once the window shows, the holder's messages to the player (those from the
        start and every later one) show over its content, one at a time, each once no
        modal window is in front of it. Only what is still true is shown: a device that
        is back drops the message about its stop, whether it waits or shows. */
    void visibilityChanged() override;

    virtual StndlPluginHolder* getPluginHolder()      { return pluginHolder.get(); }

    /**
        Where the window starts.

        The window is kept inside the user area of the display its stored position
        (both coordinates other than unsetPosition) lies on, or, with none stored,
        centred on the main display's user area: it is made no larger than that area
        (though never smaller than its minimum size), then moved in until it lies wholly
        inside it. With no such display the window keeps its size, at the stored position
        or where it is.

        @param stored              the stored top-left corner
        @param current             the window's bounds before placing
        @param minimumSize         the smallest size the window may take
        @param displayForStored    user area of the display for the stored bounds
        @param mainDisplay         user area of the main display
    */
    static juce::Rectangle<int> computeInitialBounds (juce::Point<int> stored,
                                                      juce::Rectangle<int> current,
                                                      juce::Point<int> minimumSize,
                                                      std::optional<juce::Rectangle<int>> displayForStored,
                                                      std::optional<juce::Rectangle<int>> mainDisplay);

private:
    /** A message from the holder to the player. */
    struct Message
    {
        juce::String title, text;
        bool isFailure = false;
    };

    juce::Rectangle<int> getInitialBounds();
    void letCloseButtonThrough();
    void tellPlayer (const Message& message);
    void showNextMessageWhenNothingIsInFront();

    juce::PropertySet* settings = nullptr;
    std::unique_ptr<StndlPluginHolder> pluginHolder;
    std::vector<Message> waitingMessages;   // told, not shown yet, oldest first

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StndlPluginFrameWnd)
};
} // namespace cmn
