#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace cmn
{

class DismissButton;

/** How a FullClientDialog looks. */
struct FullClientDialogOptions
{
    /** A light grey veil covers the parent behind the card. */
    bool veilsParent = true;
};

/** The command a FullClientDialog closes on; contents post it to close their dialog. */
constexpr int closeCommandId = 0x3E93FE4B;

/**
    A modal dialog drawn inside an existing component (the editor or the client
    window) instead of in a window of its own.

    It covers its parent with a light grey veil and draws a card around its
    content: a drop shadow, a title strip with a Dismiss button and a rounded
    outline. The card can be dragged inside the parent. The dialog follows the
    parent's size; the card keeps its place relative to the middle (centred, or
    as far aside as the user dragged it), inside the parent. It closes on Escape, on a
    click outside the card, on an attempt to use the rest of the program, and when
    its content posts closeCommandId (see closeEnclosingDialog). Closing is always
    posted, so it happens on the message loop's next turn, after the event that
    caused it.

    The keyboard focus stays inside an open dialog: when it opens, the dialog itself
    takes the focus (or the control its content named with takesFocusFirst, such as a
    name field), so a key pressed right after opening changes nothing; Tab and
    shift-Tab cycle through the content's controls and never leave the dialog.

    The keys stay with an open dialog: when the window's focus comes back to a control
    the dialog blocks (as a popup list that closes hands it back to its selector), the
    first key pressed takes it back to the dialog's control that last had it, and acts
    there.

    A dialog is answered once: after the first answer (see acceptDialogAnswer) or
    request to close, it refuses every further answer, so a second click that comes
    before the dialog has gone changes nothing.

    One dialog is open in a window at a time, and none behind a modal window of its
    own: show() shows nothing while another dialog is open in the parent's window or
    such a window is open (see ModalWindows), so a trigger that reaches a busy message
    thread several times opens its dialog once. What arrives on its own (a result of
    the update check, a message) waits for them to close
    (ModalWindows::callWhenNoneInFront). A dialog that opens closes the open popup
    lists and menus, so nothing picked in them acts behind it.

    The framework's modal manager owns the dialog (through its Callback) and deletes
    it, and with it the content, once the modal state has ended. When the parent is
    deleted while the dialog is open, the dialog leaves its modal state and deletes
    its content at once, so nothing in the content outlives the parent it may refer to.

    Message thread only.
*/
class FullClientDialog  : public juce::Component,
                          private juce::ComponentListener
{
public:
    /** Shows the content as a dialog over the whole of the parent and makes it modal.
        Ownership of the content passes to the dialog. Returns a safe pointer to the
        dialog, or null (showing nothing, deleting the content) when there is no
        content, another dialog is open in the parent's window or a modal window of its
        own is open.
    */
    static juce::Component::SafePointer<FullClientDialog> show (juce::Component& parent,
                                                                const juce::String& title,
                                                                std::unique_ptr<juce::Component> content,
                                                                bool veilsParent = true);

    /** Marks a control of a content as the one that takes the keyboard focus when its
        dialog opens (a name field, or a default button whose answer changes nothing);
        without one, the dialog itself takes it. */
    static void takesFocusFirst (juce::Component& control);

    /** Lets the component itself (not its children) keep receiving events while a
        dialog is open, as alert windows do; the editor marks itself so. */
    static void letEventsThrough (juce::Component& component);

    /** The dialog open in the component's window: shown, and not yet closed. */
    static FullClientDialog* findOpenDialog (const juce::Component& anyComponentInWindow);

    /** Closes every dialog open over the parent at once: each leaves its modal state,
        hides, leaves the parent and deletes its content now. An owner calls this at
        the start of its destructor, so no content outlives the members it may use. */
    static void closeAllDialogsOver (juce::Component& parent);

    FullClientDialog (juce::Component& parent, const juce::String& title,
                      std::unique_ptr<juce::Component> content, const FullClientDialogOptions& options);
    ~FullClientDialog() override;

    juce::Component* getContent() const noexcept         { return content.get(); }
    juce::Button* getDismissButton() const noexcept;

    /** The card's shadow, in dialog coordinates; a mouse-down inside it drags the card. */
    juce::Rectangle<int> getShadowArea() const noexcept  { return shadowArea; }

    /** The height of the title strip above the content. */
    int getTitleHeight() const noexcept                  { return titleHeight; }

    /** The card's outline: title strip and content, grown by 4.5 pixels. */
    const juce::Path& getFramePath() const noexcept      { return framePath; }

    /** Asks the dialog to close (posting closeCommandId) and returns true, unless it
        has been answered or asked to close before: then it returns false and does
        nothing. */
    bool startClosing();

    //==============================================================================
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override;
    void focusOfChildComponentChanged (FocusChangeType) override;
    void resized() override;
    void childBoundsChanged (juce::Component* child) override;
    void handleCommandMessage (int commandId) override;
    bool canModalEventBeSentToComponent (const juce::Component* target) override;
    void inputAttemptWhenModal() override;

private:
    class Callback;

    void takeFocusOnOpening();
    bool takeFocusBack();
    void rememberFocus();
    void moveFocus (bool forwards);
    void placeContent();
    void keepContentInsideMargin();
    void updateCardGeometry();
    void renderShadowImage();
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void componentBeingDeleted (juce::Component&) override;
    void detachFromParent();

    std::unique_ptr<juce::Component> content;
    juce::Rectangle<int> shadowArea;
    juce::Rectangle<int> lastBounds;
    std::unique_ptr<DismissButton> dismissButton;
    const FullClientDialogOptions options;
    int titleHeight = 0;
    juce::Path framePath;
    juce::Image shadowImage;
    bool isDragging = false;
    bool closing = false;
    juce::Point<int> draggedOffset;   // the content's centre from the dialog's, as last dragged
    juce::ComponentDragger dragger;
    juce::ComponentBoundsConstrainer constrainer;
    juce::Component::SafePointer<juce::Component> watchedParent;
    juce::Component::SafePointer<juce::Component> lastFocused;  // inside the dialog

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FullClientDialog)
};

/** Closes the nearest FullClientDialog above the component by posting it
    closeCommandId; does nothing when there is none or it is closing already. */
void closeEnclosingDialog (juce::Component& component);

/** A content's answer (a button that ends its dialog) goes through here: it closes the
    nearest FullClientDialog above the component and returns true, or returns false,
    doing nothing, when that dialog has been answered or asked to close already; the
    caller then drops the answer. So however quickly clicks or keys follow each other,
    a dialog's answer is taken once. True when there is no dialog above. */
bool acceptDialogAnswer (juce::Component& component);

} // namespace cmn
