#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace cmn
{
/**
    A panel that slides in over one edge of its parent and out again: a title bar
    with a close icon on top and a content component below.

    While it is open a translucent click-catcher (DismissComponent) covers the
    whole parent under the panel and closes the panel on a click. The panel also
    closes on its close icon, on Escape, and when the mouse drags it back out by
    more than half its width. A resize of the parent moves it to its place at once.

    Escape closes the open panel wherever the keyboard focus is in its window: a
    click on the window's title bar takes the focus from the panel, but not the key.

    The owner sets the public settings (width, shadow, title-bar height, animation)
    and the two callbacks directly. Message thread only.
*/
class PluginSidePanel  : public juce::Component,
                         private juce::ComponentListener,
                         private juce::ChangeListener,
                         private juce::KeyListener
{
public:
    /** Covers the panel's parent while the panel is open, dimming it by half; a
        press on it closes the panel and goes no further. */
    class DismissComponent  : public juce::Component,
                              private juce::ComponentListener
    {
    public:
        explicit DismissComponent (PluginSidePanel& owner);
        ~DismissComponent() override;

        /** Covers the whole parent when the panel overlaps it (or when forced),
            shrinks to nothing otherwise. */
        void fitToParent (bool force);

        void paint (juce::Graphics&) override;
        void mouseDown (const juce::MouseEvent&) override;

    private:
        void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

        PluginSidePanel& owner;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DismissComponent)
    };

    explicit PluginSidePanel (const juce::String& title);
    ~PluginSidePanel() override;

    /** Called whenever the panel has moved. */
    std::function<void()> onPanelMove;

    /** Called with the panel's new state when an open or close animation has ended. */
    std::function<void (bool isShowing)> onPanelShowHide;

    /** Replaces the content under the title bar; the panel owns it. */
    void setContent (std::unique_ptr<juce::Component> content);

    /** Shows the component in the title bar instead of the title; the panel owns it.
        The close icon stays in front of it when showCloseButton is set. */
    void setTitleBarComponent (std::unique_ptr<juce::Component> component, bool showCloseButton = true);

    /** Switches the click-catcher on (a new one) or off. */
    void setDismissOnClickOutside (bool shouldDismiss);

    /** Opens or closes the panel; nothing happens before it has a parent. */
    void showOrHide (bool show);

    /** Where the panel goes in a parent of that size in its present state. */
    juce::Rectangle<int> calculateBoundsInParent (juce::Component& parentToFit) const;

    bool isPanelShowing() const noexcept                    { return isShowing; }
    juce::Component* getContent() const noexcept            { return contentComponent.get(); }
    juce::Component* getTitleBarComponent() const noexcept  { return titleBarComponent.get(); }
    juce::Button& getCloseButton() const noexcept           { return *closeButton; }
    DismissComponent* getDismissComponent() const noexcept  { return dismissComponent.get(); }
    juce::Rectangle<int> getShadowArea() const noexcept     { return shadowArea; }

    //==============================================================================
    bool isOnLeft = true;
    int panelWidth = 250;
    int shadowWidth = 15;
    int titleBarHeight = 30;
    bool isAnimated = true;

    static constexpr int animationMilliseconds = 250;

    /** How long a slide in or out takes. */
    int slideMilliseconds = animationMilliseconds;

    //==============================================================================
    void resized() override;
    void moved() override;
    void paint (juce::Graphics&) override;
    void lookAndFeelChanged() override;
    void parentHierarchyChanged() override;
    using juce::Component::keyPressed;
    bool keyPressed (const juce::KeyPress&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    bool keyPressed (const juce::KeyPress&, juce::Component* originatingComponent) override;
    void closeOnEscape (const juce::KeyPress&);
    void listenToWindowKeys (bool shouldListen);
    int getDragPosition (const juce::MouseEvent&) const;

    juce::Component* parent = nullptr;
    std::unique_ptr<juce::Component> titleBarComponent;
    std::unique_ptr<juce::Component> contentComponent;
    juce::Label titleLabel;
    std::unique_ptr<juce::DrawableButton> closeButton;
    juce::Rectangle<int> shadowArea;
    bool isShowing = false;
    juce::Rectangle<int> startingBounds;
    bool isDragging = false;
    int amountMoved = 0;
    bool showCloseButton = true;
    bool dismissOnClickOutside = true;
    std::unique_ptr<DismissComponent> dismissComponent;
    juce::Component::SafePointer<juce::Component> keyWindow;   // whose keys the open panel hears

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginSidePanel)
};
} // namespace cmn
