/*
 * Implements the movable control panel. It paints a stretched face image, or a plain fill without
 * one. It places each owned parameter control where its strip's placement says. Dragging writes
 * the requested centre, as fractions from the editor, into the processor and asks the editor to
 * place the panel again. On a touch device a press starts a long-press timer that opens the
 * context menu, cancelled by moving past the slop or by lifting; with a mouse, a right-button
 * press opens it at once. By default the panel is rendered through a cached whole-component image.
 */
#include "editor/PluginControlPanel.h"

#include "ui/BinResManager.h"
#include "editor/ControlPanelLayout.h"
#include "editor/PluginEditor.h"
#include "editor/WholeComponentImage.h"
#include "processor/PluginProcessor.h"
#include "ui/BinResManager.h"

namespace cmn
{
namespace
{
constexpr int panelFaceResourceId = 32;

// A touch that moves further than this is a drag, not a long press.
constexpr int longPressSlop = 5;
} // namespace

//==============================================================================
PluginControlPanel::PluginControlPanel (PluginEditor& editor)
    : ownerEditor (editor)
{
    setOpaque (false);
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);

    // The panel's size comes from the face image's size through the panel layout.
    backgroundImage = BinResManager::getImage (panelFaceResourceId);
    const auto size = ControlPanelLayout::getPanelBounds (backgroundImage.getWidth(), backgroundImage.getHeight());
    setSize (size.getWidth(), size.getHeight());

    setDrawnFromImage (true);
}

void PluginControlPanel::setDrawnFromImage (bool shouldUseImage)
{
    // The cache is replaced only when the state changes, so repeated calls keep the current image.
    if (shouldUseImage != isDrawnFromImage())
        setCachedComponentImage (shouldUseImage ? new WholeComponentImage (*this) : nullptr);
}

bool PluginControlPanel::isDrawnFromImage() const noexcept
{
    return getCachedComponentImage() != nullptr;
}

juce::Rectangle<int> PluginControlPanel::getOpaqueArea() const
{
    // Without a face image paint() fills the whole panel, so all of it is opaque.
    if (! backgroundImage.isValid())
        return getLocalBounds();

    // Stretched to the panel, the face's last row or column can end inside a pixel; every
    // pixel within it is fully covered, by a face without an alpha channel fully opaque.
    return backgroundImage.hasAlphaChannel() ? juce::Rectangle<int>() : getLocalBounds().reduced (1);
}

PluginControlPanel::~PluginControlPanel()
{
    // Stops a pending long press so it cannot fire on a destroyed panel.
    stopTimer();
}

bool PluginControlPanel::isTouchDevice()
{
    // Read once, on the first call, from the main mouse source's type; later calls return that
    // result.
    static const bool touch = juce::Desktop::getInstance().getMainMouseSource().getType()
                                  == juce::MouseInputSource::InputSourceType::touch;
    return touch;
}

void PluginControlPanel::addControl (std::unique_ptr<ParamControlBase> control)
{
    // Made visible first, then ownership moves into controls.
    addAndMakeVisible (*control);
    controls.add (control.release());
}

//==============================================================================
void PluginControlPanel::paint (juce::Graphics& g)
{
    if (backgroundImage.isValid())
        g.drawImage (backgroundImage, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    else
        g.fillAll (juce::Colour (0xfff0e68c));
}

void PluginControlPanel::resized()
{
    for (auto* control : controls)
    {
        if (const auto* strip = control->getImageStrip())
            control->setBounds (strip->getPlacement().getBoundsOnPanel (getWidth(), getHeight()));
        else
            control->setBounds ({});
    }
}

//==============================================================================
void PluginControlPanel::mouseMove (const juce::MouseEvent&) {}
void PluginControlPanel::mouseExit (const juce::MouseEvent&) {}

void PluginControlPanel::mouseDown (const juce::MouseEvent& event)
{
    // The centre at press time, in screen coordinates; mouseDrag adds the drag offset to it.
    dragStartCentre = localPointToGlobal (juce::Point<int> (getWidth() / 2, getHeight() / 2));

    // Taking focus needs a panel on screen.
    if (isShowing())
        toFront (true);

    if (isTouchDevice())
    {
        // A touch only starts the long-press timer; the right-button check is skipped.
        startTimer (longPressMilliseconds);
        return;
    }

    if (event.mods.isRightButtonDown())
        showContextMenu();
}

void PluginControlPanel::mouseDrag (const juce::MouseEvent& event)
{
    if (isTouchDevice() && event.getDistanceFromDragStart() > longPressSlop)
        stopTimer();

    // Right-button drags never move the panel.
    if (event.mods.isRightButtonDown())
        return;

    // The stored fractions are those of the requested centre, clamped to the area;
    // the editor then keeps the panel itself inside the area.
    const auto centre = dragStartCentre + juce::Point<int> (event.getDistanceFromDragStartX(),
                                                            event.getDistanceFromDragStartY());
    // The fractions are stored before placing, because placeControlPanel reads the centre from the
    // processor.
    ownerEditor.getPluginProcessor().controlPanelCentre = ownerEditor.controlPanelCentreToFraction (centre);
    ownerEditor.placeControlPanel();
}

void PluginControlPanel::mouseUp (const juce::MouseEvent&)
{
    // A mouse release needs nothing; only touch presses run a timer.
    if (! isTouchDevice())
        return;

    stopTimer();
    // Every active popup menu is closed 250 ms after a touch is lifted.
    juce::Timer::callAfterDelay (250, [] { juce::PopupMenu::dismissAllActiveMenus(); });
}

void PluginControlPanel::timerCallback()
{
    // One-shot: stopped before the menu opens, so a held touch opens it only once.
    stopTimer();
    showContextMenu();
}
} // namespace cmn
