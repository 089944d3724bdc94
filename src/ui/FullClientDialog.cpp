/*
 * Shows one content component as a modal card over a parent, with a title strip, a dismiss button,
 * a drop shadow and an optional translucent veil. show() wraps the dialog in a Callback owned by
 * the modal manager, so the dialog lives until its modal state ends. Every close request goes
 * through startClosing, which posts a command so that the modal state ends later on the message
 * thread. While it is open, the dialog follows the parent's size, keeps keyboard focus among the
 * content's controls and lets the content be dragged by its card.
 */
#include "ui/FullClientDialog.h"

#include "ui/DismissButton.h"
#include "ui/ModalWindows.h"
#include "ui/PluginLookAndFeel.h"
#include "ui/QuitControl.h"

#include <algorithm>

namespace cmn
{

namespace
{
constexpr int contentMargin = 20;       // the content's top-left corner stays at least this far in
constexpr int shadowMargin = 20;        // the shadow area reaches this far around the card
constexpr float frameGrowth = 4.5f;     // the outline's distance from title strip and content
constexpr float frameCornerSize = 9.0f;
constexpr int unlimitedOnscreenAmount = 0x10000;  // keeps a dragged content wholly inside

const juce::Identifier letsEventsThroughProperty { "cmn_FullClientDialog_letsEventsThrough" };
const juce::Identifier takesFocusFirstProperty { "cmn_FullClientDialog_takesFocusFirst" };
} // namespace

//==============================================================================
/** Owned by the modal manager; deleting it deletes the dialog and its content. */
class FullClientDialog::Callback  : public juce::ModalComponentManager::Callback
{
public:
    Callback (juce::Component& parent, const juce::String& title,
              std::unique_ptr<juce::Component> content, const FullClientDialogOptions& options)
        : dialog (parent, title, std::move (content), options)
    {
    }

    // Nothing to do here: the dialog has already hidden itself, and when the manager deletes this
    // callback afterwards, the dialog it holds is deleted with it.
    void modalStateFinished (int) override {}

    FullClientDialog dialog;
};

//==============================================================================
juce::Component::SafePointer<FullClientDialog> FullClientDialog::show (juce::Component& parent,
                                                                       const juce::String& title,
                                                                       std::unique_ptr<juce::Component> content,
                                                                       bool veilsParent)
{
    // Returns null for a null content, for a second dialog in the same window, and when
    // ModalWindows::findInFront finds something for the parent.
    if (content == nullptr || findOpenDialog (parent) != nullptr || ModalWindows::findInFront (parent) != nullptr)
        return nullptr;

    ModalWindows::closeMenus();

    auto callback = std::make_unique<Callback> (parent, title, std::move (content),
                                                FullClientDialogOptions { veilsParent });
    auto& dialog = callback->dialog;

    dialog.content->setVisible (true);
    dialog.setVisible (true);
    dialog.setBounds (parent.getLocalBounds());
    // The manager takes ownership of the callback, and with it the dialog, so deleteWhenDismissed
    // stays false.
    dialog.enterModalState (true, callback.release(), false);
    dialog.takeFocusOnOpening();

    return &dialog;
}

void FullClientDialog::takesFocusFirst (juce::Component& control)
{
    control.getProperties().set (takesFocusFirstProperty, true);
}

void FullClientDialog::letEventsThrough (juce::Component& component)
{
    component.getProperties().set (letsEventsThroughProperty, true);
}

FullClientDialog* FullClientDialog::findOpenDialog (const juce::Component& anyComponentInWindow)
{
    const auto* window = anyComponentInWindow.getTopLevelComponent();
    const auto& modalManager = *juce::ModalComponentManager::getInstance();

    // A dialog is modal from show() until its close command (or a quit) ends that.
    for (int i = 0; i < modalManager.getNumModalComponents(); ++i)
        if (auto* dialog = dynamic_cast<FullClientDialog*> (modalManager.getModalComponent (i)))
            if (dialog->getTopLevelComponent() == window)
                return dialog;

    // A dialog that has left its modal state counts as closed here even while it waits to be
    // deleted, so a new one can be shown at once.
    return nullptr;
}

void FullClientDialog::closeAllDialogsOver (juce::Component& parent)
{
    // The dialogs are collected first, because detaching each one changes the child list being
    // walked; the null check skips any that is already gone.
    juce::Array<juce::Component::SafePointer<FullClientDialog>> dialogs;

    for (auto* child : parent.getChildren())
        if (auto* dialog = dynamic_cast<FullClientDialog*> (child))
            dialogs.add (dialog);

    for (auto& dialog : dialogs)
    {
        if (dialog == nullptr)
            continue;

        // The modal manager deletes the dialog on its next turn; the content goes now.
        dialog->closing = true;
        dialog->exitModalState (0);
        dialog->setVisible (false);
        dialog->detachFromParent();
        // With the content gone, paint, the mouse handlers and the geometry updates all skip their
        // work.
        dialog->content.reset();
    }
}

void closeEnclosingDialog (juce::Component& component)
{
    if (auto* dialog = component.findParentComponentOfClass<FullClientDialog>())
        dialog->startClosing();
}

bool acceptDialogAnswer (juce::Component& component)
{
    auto* dialog = component.findParentComponentOfClass<FullClientDialog>();
    // True when the component is in no dialog or this is the first close request; an answer that
    // arrives after closing has begun gets false, so an answer is accepted only once.
    return dialog == nullptr || dialog->startClosing();
}

//==============================================================================
FullClientDialog::FullClientDialog (juce::Component& parent, const juce::String& title,
                                    std::unique_ptr<juce::Component> contentToOwn,
                                    const FullClientDialogOptions& dialogOptions)
    : juce::Component (title),
      content (std::move (contentToOwn)),
      options (dialogOptions)
{
    jassert (content != nullptr);

    constrainer.setMinimumOnscreenAmounts (unlimitedOnscreenAmount, unlimitedOnscreenAmount,
                                           unlimitedOnscreenAmount, unlimitedOnscreenAmount);
    // Not opaque: the veil is translucent, and the parent shows around the card and its shadow.
    setOpaque (false);

    // The focus stays inside: the dialog takes it itself rather than hand it to a
    // control, and Tab cycles through the content (keyPressed). A click on the veil or
    // the card leaves it where it is.
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);

    // With a bold font 14 high, the strip is roundToInt (19.6) = 20 pixels.
    titleHeight = juce::roundToInt (PluginLookAndFeel::getInstance()->boldFont.getHeight() * 1.4f);

    // Added hidden; the listener lets the dialog follow the parent's size and drop its content
    // when the parent is deleted.
    parent.addChildComponent (this);
    watchedParent = &parent;
    parent.addComponentListener (this);

    dismissButton = std::make_unique<DismissButton>();
    dismissButton->setTooltip ("Dismiss");
    // Kept out of the focus order, so Tab cycles only through the content's controls.
    dismissButton->setWantsKeyboardFocus (false);
    dismissButton->onClick = [this] { startClosing(); };
    addAndMakeVisible (*dismissButton);

    addAndMakeVisible (*content);
    // setBounds runs resized(), which places the content once; lastBounds is then set so that
    // later calls re-place it only on a real size change.
    setBounds (parent.getLocalBounds());
    lastBounds = getLocalBounds();
    placeContent();

    setAlwaysOnTop (true);
    setVisible (true);
    content->repaint();
}

FullClientDialog::~FullClientDialog()
{
    setVisible (false);
    detachFromParent();

    shadowImage = {};
    dismissButton.reset();
    content.reset();
}

juce::Button* FullClientDialog::getDismissButton() const noexcept
{
    return dismissButton.get();
}

bool FullClientDialog::startClosing()
{
    // Only the first request posts the close command and returns true, because closing is never
    // reset.
    if (closing)
        return false;

    closing = true;
    // Posted rather than handled now, so the modal state ends after the current click or key
    // handler has returned, not from inside it.
    postCommandMessage (closeCommandId);
    return true;
}

//==============================================================================
void FullClientDialog::takeFocusOnOpening()
{
    // The first control in focus order that is marked with takesFocusFirst gets the focus; if none
    // is marked, the dialog itself takes it.
    for (auto* control : juce::KeyboardFocusTraverser().getAllComponents (this))
    {
        if (control->getProperties().contains (takesFocusFirstProperty))
        {
            control->grabKeyboardFocus();
            return;
        }
    }

    grabKeyboardFocus();
}

bool FullClientDialog::takeFocusBack()
{
    const auto* focused = getCurrentlyFocusedComponent();

    // Nothing to do when no component has the focus, the focus is already inside the dialog, or
    // the dialog is no longer modal.
    if (focused == nullptr || focused == this || isParentOf (focused) || ! isCurrentlyModal())
        return false;

    // The focus goes back to the last control focused inside, if that control is still inside and
    // showing; otherwise it is placed as on opening.
    if (lastFocused != nullptr && isParentOf (lastFocused) && lastFocused->isShowing())
        lastFocused->grabKeyboardFocus();
    else
        takeFocusOnOpening();

    focused = getCurrentlyFocusedComponent();
    // Reports whether the focus really is inside now, which keyPressed checks before it re-sends
    // the key.
    return focused == this || isParentOf (focused);
}

void FullClientDialog::rememberFocus()
{
    if (auto* focused = getCurrentlyFocusedComponent(); focused == this || isParentOf (focused))
        lastFocused = focused;
}

void FullClientDialog::focusGained (FocusChangeType)
{
    rememberFocus();
}

void FullClientDialog::focusOfChildComponentChanged (FocusChangeType)
{
    rememberFocus();
}

void FullClientDialog::moveFocus (bool forwards)
{
    const auto controls = juce::KeyboardFocusTraverser().getAllComponents (this);

    if (controls.empty())
        return;

    const auto* focused = getCurrentlyFocusedComponent();
    const auto current = std::find_if (controls.begin(), controls.end(), [focused] (const juce::Component* c)
    {
        return c == focused || c->isParentOf (focused);
    });

    // Wraps around: forwards from the last control goes to the first, and backwards from the first
    // goes to the last. With controls A, B and C and C focused, Tab gives A.
    auto* next = forwards ? controls.front() : controls.back();

    if (current != controls.end())
    {
        if (forwards && std::next (current) != controls.end())
            next = *std::next (current);
        else if (! forwards && current != controls.begin())
            next = *std::prev (current);
    }

    next->grabKeyboardFocus();
}

//==============================================================================
void FullClientDialog::detachFromParent()
{
    // Can run twice (closeAllDialogsOver, then the destructor); the second call finds nothing left
    // to undo.
    if (watchedParent != nullptr)
        watchedParent->removeComponentListener (this);

    watchedParent = nullptr;

    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
}

void FullClientDialog::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    if (wasResized && &component == watchedParent.getComponent())
        setBounds (component.getLocalBounds());
}

void FullClientDialog::componentBeingDeleted (juce::Component& component)
{
    // The parent goes while the dialog is open. The modal manager ends the modal
    // state and deletes this dialog on its next turn; the content, which may refer
    // to the parent, goes now.
    component.removeComponentListener (this);
    watchedParent = nullptr;
    content.reset();
}

void FullClientDialog::handleCommandMessage (int commandId)
{
    if (commandId != closeCommandId)
        return;

    closing = true;
    exitModalState (0);
    setVisible (false);
}

bool FullClientDialog::canModalEventBeSentToComponent (const juce::Component* target)
{
    // Events reach only components marked by letEventsThrough, those QuitControl marks, and alert
    // windows; for any other target the framework calls inputAttemptWhenModal, which closes the
    // dialog.
    return target != nullptr
        && (target->getProperties().contains (letsEventsThroughProperty) || QuitControl::isMarked (target)
            || dynamic_cast<const juce::AlertWindow*> (target) != nullptr);
}

void FullClientDialog::inputAttemptWhenModal()
{
    startClosing();
}

bool FullClientDialog::keyPressed (const juce::KeyPress& key)
{
    // The key comes here because the control that has the focus is one this dialog
    // blocks: the window gave the focus back to it. The key is the dialog's, and acts
    // where the dialog's focus was.
    if (takeFocusBack())
    {
        // Re-sent through the peer so that the key reaches the control that now has the focus.
        if (auto* peer = getPeer())
            peer->handleKeyPress (key);

        return true;
    }

    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        startClosing();
        return true;
    }

    // Left to the framework, Tab would move on to the blocked window behind, which
    // counts as an attempt to use it and closes the dialog.
    if (key.getKeyCode() == juce::KeyPress::tabKey)
    {
        moveFocus (! key.getModifiers().isShiftDown());
        return true;
    }

    return false;
}

//==============================================================================
void FullClientDialog::mouseDown (const juce::MouseEvent& e)
{
    // Brought up to date first, so the hit test uses the content's current position.
    updateCardGeometry();

    // A press that reaches the dialog inside the shadow area, such as on the title strip, drags
    // the content; any press further out closes the dialog.
    if (content != nullptr && shadowArea.contains (e.getPosition()))
    {
        dragger.startDraggingComponent (content.get(), e);
        isDragging = true;
    }
    else
    {
        startClosing();
    }
}

void FullClientDialog::mouseDrag (const juce::MouseEvent& e)
{
    if (isDragging && content != nullptr)
    {
        dragger.dragComponent (content.get(), e, &constrainer);
        // The content's offset from the dialog's centre is kept, so that placeContent leaves the
        // content where it was dragged when the dialog is resized.
        draggedOffset = content->getBounds().getCentre() - getLocalBounds().getCentre();
    }
}

void FullClientDialog::mouseUp (const juce::MouseEvent&)
{
    isDragging = false;
}

void FullClientDialog::mouseExit (const juce::MouseEvent&)
{
    isDragging = false;
}

//==============================================================================
void FullClientDialog::resized()
{
    if (getLocalBounds() != lastBounds)
    {
        lastBounds = getLocalBounds();
        placeContent();
    }

    updateCardGeometry();
}

void FullClientDialog::placeContent()
{
    if (content == nullptr)
        return;

    // Centred, or as far aside as the user dragged it; inside the dialog as a drag
    // keeps it, and the margin wins for a content too large.
    const auto area = content->getBounds().withCentre (getLocalBounds().getCentre() + draggedOffset);
    // In a 400 by 300 dialog, a 200 by 100 content goes to (100, 100). Dragged 200 to the right,
    // it would start at 300 and is pulled back to 200. A content 500 wide goes to -100, and then
    // to 20 by the margin.
    content->setTopLeftPosition (juce::jmin (area.getX(), getWidth() - area.getWidth()),
                                 juce::jmin (area.getY(), getHeight() - area.getHeight()));
    keepContentInsideMargin();
}

void FullClientDialog::childBoundsChanged (juce::Component* child)
{
    if (child == nullptr || child != content.get())
        return;

    // Moving the content calls this again; that second call finds the content already in place and
    // moves nothing.
    keepContentInsideMargin();
    updateCardGeometry();
}

void FullClientDialog::keepContentInsideMargin()
{
    content->setTopLeftPosition (juce::jmax (content->getX(), contentMargin),
                                 juce::jmax (content->getY(), contentMargin));
}

void FullClientDialog::updateCardGeometry()
{
    if (content == nullptr)
        return;

    const auto cb = content->getBounds();
    const auto card = cb.withTop (cb.getY() - titleHeight);  // title strip and content

    const auto newShadowArea = card.expanded (shadowMargin);

    // The shadow image depends only on the size, so a plain move keeps it, while a new size drops
    // it for paint to render again.
    if (newShadowArea.getWidth() != shadowArea.getWidth() || newShadowArea.getHeight() != shadowArea.getHeight())
        shadowImage = {};

    shadowArea = newShadowArea;

    // The dismiss button sits at the right end of the strip and is 1.8 title heights wide, which
    // is 36 pixels for a strip 20 high.
    if (dismissButton != nullptr)
        dismissButton->setBounds (juce::Rectangle<int> (card).removeFromTop (titleHeight)
                                                             .removeFromRight (juce::roundToInt (1.8f * (float) titleHeight)));

    const auto frame = card.toFloat().expanded (frameGrowth);
    framePath.clear();
    framePath.addRoundedRectangle (frame.getX(), frame.getY(),
                                   juce::jmax (0.0f, frame.getWidth()), juce::jmax (0.0f, frame.getHeight()),
                                   frameCornerSize);
    repaint();
}

void FullClientDialog::renderShadowImage()
{
    shadowImage = juce::Image (juce::Image::ARGB, juce::jmax (1, shadowArea.getWidth()),
                               juce::jmax (1, shadowArea.getHeight()), true);
    juce::Graphics g (shadowImage);

    juce::Path card;
    // The shadow's shape lies 10 pixels in from the image edges, which is 10 outside the card
    // because the card sits 20 in; the blur of radius 10, moved 2 down, spreads out from there.
    card.addRoundedRectangle (10.0f, 10.0f,
                              juce::jmax (0.0f, (float) shadowArea.getWidth() - 20.0f),
                              juce::jmax (0.0f, (float) shadowArea.getHeight() - 20.0f),
                              12.0f);
    juce::DropShadow (juce::Colour (0x80000000), 10, { 0, 2 }).drawForPath (g, card);
}

void FullClientDialog::paint (juce::Graphics& g)
{
    const auto& lf = *PluginLookAndFeel::getInstance();

    if (options.veilsParent)
        g.fillAll (juce::Colour (0x40808080));

    // With no content (the parent was deleted, or closeAllDialogsOver ran), only the veil is
    // drawn.
    if (content == nullptr)
        return;

    if (! shadowImage.isValid())
        renderShadowImage();

    g.drawImageAt (shadowImage, shadowArea.getX(), shadowArea.getY());

    g.setColour (lf.panelColour);
    // The filled frame is the card's background behind both the title and the content.
    g.fillPath (framePath);

    if (titleHeight > 0)
    {
        const auto cb = content->getBounds();
        auto strip = juce::Rectangle<int> (cb.getX(), cb.getY() - titleHeight, cb.getWidth(), titleHeight);

        // The title is centred in the part of the strip left of the dismiss button, not across the
        // whole strip.
        if (dismissButton != nullptr)
            strip.setRight (dismissButton->getX());

        g.setColour (lf.textColour);
        g.setFont (lf.mainFont);
        g.drawText (getName(), strip, juce::Justification::centred, true);
    }

    g.setColour (lf.outlineColour);
    g.strokePath (framePath, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

} // namespace cmn
