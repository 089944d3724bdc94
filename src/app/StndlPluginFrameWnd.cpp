#include "app/StndlPluginFrameWnd.h"

#include "app/StndlPluginClientWnd.h"
#include "platform/NumberText.h"
#include "ui/MessageDialog.h"
#include "ui/PluginLookAndFeel.h"
#include "ui/PostSafely.h"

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

    setContentOwned (new StndlPluginClientWnd (*this), true);

    const auto bounds = getInitialBounds();

    if (auto* boundsConstrainer = getConstrainer())
        boundsConstrainer->setBoundsForComponent (this, bounds, false, false, false, false);
    else
        setBounds (bounds);

    if (auto* editor = pluginHolder->processor->getActiveEditor())
        setResizable (editor->isResizable(), false);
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

    // The holder's messages to the player wait for a window they can be seen in; from
    // then on they show over the content, each after the one before has closed.
    if (isVisible())
        pluginHolder->setMessageShower ([this] (const juce::String& title, const juce::String& text)
        {
            if (auto* content = getContentComponent())
                postSafely (*content, [title, text] (juce::Component& target) { MessageDialog::show (&target, title, text); });
        });
}

void StndlPluginFrameWnd::closeButtonPressed()
{
    pluginHolder->savePluginState();
    juce::JUCEApplicationBase::quit();
}

//==============================================================================
juce::Rectangle<int> StndlPluginFrameWnd::getInitialBounds() const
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

    return computeInitialBounds (stored, current, displayForStored, mainDisplay);
}

juce::Rectangle<int> StndlPluginFrameWnd::computeInitialBounds (juce::Point<int> stored,
                                                                juce::Rectangle<int> current,
                                                                std::optional<juce::Rectangle<int>> displayForStored,
                                                                std::optional<juce::Rectangle<int>> mainDisplay)
{
    const auto w = current.getWidth();
    const auto h = current.getHeight();

    if (stored.x != unsetPosition && stored.y != unsetPosition)
    {
        if (! displayForStored.has_value())
            return current.withPosition (stored);

        const auto& area = *displayForStored;
        const auto x = juce::jlimit (area.getX(), juce::jmax (area.getX(), area.getRight() - w), stored.x);
        const auto y = juce::jlimit (area.getY(), juce::jmax (area.getY(), area.getBottom() - h), stored.y);
        return { x, y, w, h };
    }

    if (! mainDisplay.has_value())
        return current;

    const auto& area = *mainDisplay;
    return { area.getX() + area.getWidth() / 2 - w / 2,
             area.getY() + area.getHeight() / 2 - h / 2,
             w, h };
}
} // namespace cmn
