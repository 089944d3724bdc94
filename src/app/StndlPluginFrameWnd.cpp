#include "app/StndlPluginFrameWnd.h"

#include "app/StndlPluginClientWnd.h"
#include "platform/NumberText.h"
#include "ui/FullClientDialog.h"
#include "ui/MessageDialog.h"
#include "ui/ModalWindows.h"
#include "ui/PluginLookAndFeel.h"
#include "ui/PostSafely.h"
#include "ui/QuitControl.h"

#include <algorithm>

namespace cmn
{
StndlPluginFrameWnd::StndlPluginFrameWnd (const juce::String& title,
                                          juce::Colour backgroundColour,
                                          juce::PropertySet* settingsToUse,
                                          const juce::String& preferredDefaultDeviceName,
                                          const juce::Array<StndlPluginHolder::PluginInOuts>& channelConfiguration)
    : DocumentWindow (title, backgroundColour, DocumentWindow::allButtons, true),
      settings (settingsToUse)
{
    setTitleBarTextCentred (false);
    setTitleBarButtonsRequired (DocumentWindow::allButtons, false);

    pluginHolder = std::make_unique<StndlPluginHolder> (settings,
                                                        preferredDefaultDeviceName,
                                                        channelConfiguration);

    if (auto* skin = PluginLookAndFeel::getInstance(); skin != nullptr && &getLookAndFeel() != skin)
        setLookAndFeel (skin);

    letCloseButtonThrough();

    setContentOwned (new StndlPluginClientWnd (*this), true);

    // Resizable first: its border changes the window's size, which the placing keeps
    // on screen.
    if (auto* editor = pluginHolder->processor->getActiveEditor())
        setResizable (editor->isResizable(), false);

    const auto bounds = getInitialBounds();

    if (auto* boundsConstrainer = getConstrainer())
        boundsConstrainer->setBoundsForComponent (this, bounds, false, false, false, false);
    else
        setBounds (bounds);
}

StndlPluginFrameWnd::~StndlPluginFrameWnd()
{
    setLookAndFeel (nullptr);

    if (settings != nullptr)
    {
        settings->setValue (posXKey, getScreenX());
        settings->setValue (posYKey, getScreenY());
    }

    pluginHolder->setMessageShower ({});
    pluginHolder->stopPlaying();
    clearContentComponent();
    pluginHolder = nullptr;
}

void StndlPluginFrameWnd::visibilityChanged()
{
    DocumentWindow::visibilityChanged();

    // The holder's messages to the player (failures, and a device that is back) wait
    // for a window they can be seen in.
    if (isVisible())
        pluginHolder->setMessageShower ([this] (const juce::String& title, const juce::String& text, bool isFailure)
        {
            tellPlayer ({ title, text, isFailure });
        });
}

void StndlPluginFrameWnd::tellPlayer (const Message& message)
{
    // A device that is back makes what was said about its stop out of date: a stop
    // message still waiting (behind the audio setup, say) is dropped, an open one
    // closes, and this one takes its place.
    if (message.title == DeviceStopWatcher::backTitle)
    {
        const auto isStop = [] (const Message& m) { return m.title == DeviceStopWatcher::title; };
        waitingMessages.erase (std::remove_if (waitingMessages.begin(), waitingMessages.end(), isStop),
                               waitingMessages.end());

        if (auto* content = getContentComponent())
            if (auto* open = FullClientDialog::findOpenDialog (*content); open != nullptr && open->getName() == DeviceStopWatcher::title)
                open->startClosing();
    }

    waitingMessages.push_back (message);

    // Never inside the call that told it.
    postSafely (*this, [] (StndlPluginFrameWnd& window) { window.showNextMessageWhenNothingIsInFront(); });
}

void StndlPluginFrameWnd::showNextMessageWhenNothingIsInFront()
{
    auto* content = getContentComponent();

    if (content == nullptr)
        return;

    // Each message told asks once; one that was dropped leaves an ask with nothing to show.
    ModalWindows::callWhenNoneInFront (*content, [safeThis = juce::Component::SafePointer<StndlPluginFrameWnd> (this)]
    {
        if (safeThis == nullptr || safeThis->waitingMessages.empty())
            return;

        const auto message = safeThis->waitingMessages.front();
        safeThis->waitingMessages.erase (safeThis->waitingMessages.begin());
        MessageDialog::show (safeThis->getContentComponent(), message.title, message.text,
                             message.isFailure ? MessageDialog::Kind::warning : MessageDialog::Kind::note);
    });
}

void StndlPluginFrameWnd::closeButtonPressed()
{
    if (auto* app = juce::JUCEApplicationBase::getInstance())
    {
        app->systemRequestedQuit();
        return;
    }

    pluginHolder->savePluginState();
    juce::JUCEApplicationBase::quit();
}

void StndlPluginFrameWnd::lookAndFeelChanged()
{
    DocumentWindow::lookAndFeelChanged();
    letCloseButtonThrough();
}

void StndlPluginFrameWnd::letCloseButtonThrough()
{
    // The title bar's buttons are made anew with each look-and-feel. A modal window or
    // dialog takes a click elsewhere as an attempt to use what it blocks (an overlay
    // dialog closes, a window of its own comes to the front); the close button's click
    // still reaches the button, so one click quits.
    if (auto* button = getCloseButton())
        QuitControl::mark (*button);
}

//==============================================================================
juce::Rectangle<int> StndlPluginFrameWnd::getInitialBounds()
{
    const auto current = getBounds();
    juce::Point<int> stored { unsetPosition, unsetPosition };

    // Read as numbers of any length (the framework's integer reading overflows on some)
    // and kept far inside the int range, so adding a window size cannot overflow.
    const auto readPosition = [this] (const char* key)
    {
        const auto value = readFiniteNumberText (settings->getValue (key, juce::String (unsetPosition)));
        return value.has_value() ? (int) juce::jlimit (-1.0e6, 1.0e6, *value) : unsetPosition;
    };

    if (settings != nullptr)
        stored = { readPosition (posXKey), readPosition (posYKey) };

    // The display look-ups can come back empty (no screen known yet): guard both.
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    std::optional<juce::Rectangle<int>> displayForStored, mainDisplay;

    if (auto* display = displays.getDisplayForRect (current.withPosition (stored)))
        displayForStored = display->userArea;

    if (auto* display = displays.getPrimaryDisplay())
        mainDisplay = display->userArea;

    juce::Point<int> minimumSize;

    if (auto* limits = getConstrainer())
        minimumSize = { limits->getMinimumWidth(), limits->getMinimumHeight() };

    return computeInitialBounds (stored, current, minimumSize, displayForStored, mainDisplay);
}

juce::Rectangle<int> StndlPluginFrameWnd::computeInitialBounds (juce::Point<int> stored,
                                                                juce::Rectangle<int> current,
                                                                juce::Point<int> minimumSize,
                                                                std::optional<juce::Rectangle<int>> displayForStored,
                                                                std::optional<juce::Rectangle<int>> mainDisplay)
{
    const auto hasStoredPosition = stored.x != unsetPosition && stored.y != unsetPosition;
    const auto display = hasStoredPosition ? displayForStored : mainDisplay;

    if (! display.has_value())
        return hasStoredPosition ? current.withPosition (stored) : current;

    // A size stored on a larger screen would put the window's edges, and the controls
    // along them, out of reach.
    const auto& area = *display;
    const auto w = juce::jmax (minimumSize.x, juce::jmin (current.getWidth(), area.getWidth()));
    const auto h = juce::jmax (minimumSize.y, juce::jmin (current.getHeight(), area.getHeight()));

    // Centred, or where it was closed; either way its top-left corner stays on screen.
    const auto wanted = hasStoredPosition ? stored
                                          : juce::Point<int> { area.getX() + area.getWidth() / 2 - w / 2,
                                                               area.getY() + area.getHeight() / 2 - h / 2 };
    const auto x = juce::jlimit (area.getX(), juce::jmax (area.getX(), area.getRight() - w), wanted.x);
    const auto y = juce::jlimit (area.getY(), juce::jmax (area.getY(), area.getBottom() - h), wanted.y);
    return { x, y, w, h };
}
} // namespace cmn
