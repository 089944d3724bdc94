/*
 * Slides a panel over one side of its parent through the desktop's shared animator, and keeps a
 * click-catcher, a window key listener and its own bounds in step with that slide. showOrHide sets
 * the open state and the target bounds; the animator's change message then reports the state and
 * hides a closed panel. The panel follows its parent's resizes and moves the click-catcher to a
 * new parent, while the click-catcher follows the panel's moves to cover or uncover the parent.
 */
#include "editor/PluginSidePanel.h"

#include "ui/BinResManager.h"
#include "ui/IconButtons.h"
#include "ui/PluginLookAndFeel.h"
#include "ui/PostSafely.h"

namespace cmn
{
namespace
{
constexpr int closeIconSize = 26;
constexpr int closeIconEdgeIndent = 7;
constexpr int closeIconInset = 28;          // from the body's right edge, margin aside
constexpr int standardTitleHeight = 30;     // the close icon's margin grows above it
constexpr int maximumCloseIconMargin = 4;
constexpr float titleFontHeight = 18.0f;
constexpr juce::uint8 shadowInnerAlpha = 0xb2;
const juce::Colour dimmingColour { 0x80000000 };

// The desktop's animator is shared by every component, so its change messages are not only about
// this panel.
juce::ComponentAnimator& animator()
{
    return juce::Desktop::getInstance().getAnimator();
}
} // namespace

//==============================================================================
PluginSidePanel::DismissComponent::DismissComponent (PluginSidePanel& ownerPanel)
    : owner (ownerPanel)
{
    setOpaque (false);
    owner.addComponentListener (this);
}

PluginSidePanel::DismissComponent::~DismissComponent()
{
    owner.removeComponentListener (this);
}

void PluginSidePanel::DismissComponent::fitToParent (bool force)
{
    auto* parentOfThis = getParentComponent();

    if (parentOfThis == nullptr)
        return;

    const auto width = parentOfThis->getWidth();
    const auto height = parentOfThis->getHeight();
    const auto panel = owner.getBoundsInParent();
    // The overlap is the panel's bounds clipped to the parent: a left panel closed at x -250 with
    // width 250 gives min(0, width) - max(-250, 0) = 0, so the catcher shrinks to nothing.
    const auto horizontalOverlap = juce::jmin (panel.getRight(), width) - juce::jmax (panel.getX(), 0);
    const auto verticalOverlap = juce::jmin (panel.getBottom(), height) - juce::jmax (panel.getY(), 0);

    // Forcing covers the parent before the slide in has moved the panel, since a closed panel does
    // not overlap it yet.
    if (force || (horizontalOverlap > 0 && verticalOverlap > 0))
        setBounds (0, 0, width, height);
    else
        setBounds ({});
}

void PluginSidePanel::DismissComponent::paint (juce::Graphics& g)
{
    g.fillAll (dimmingColour);
}

void PluginSidePanel::DismissComponent::mouseDown (const juce::MouseEvent&)
{
    owner.showOrHide (false);
}

void PluginSidePanel::DismissComponent::componentMovedOrResized (juce::Component&, bool, bool)
{
    fitToParent (false);
}

//==============================================================================
PluginSidePanel::PluginSidePanel (const juce::String& title)
    : titleLabel ("titleLabel", title)
{
    lookAndFeelChanged();

    closeButton = createIconButton (BinResManager::closeIconId);
    closeButton->onClick = [this] { showOrHide (false); };
    addAndMakeVisible (*closeButton);

    // Creates the click-catcher now when it is on by default; with no parent yet,
    // parentHierarchyChanged adds it to one later.
    setDismissOnClickOutside (dismissOnClickOutside);

    addAndMakeVisible (titleLabel);

    // Every mouse event on the desktop reaches mouseDrag and mouseUp, so a drag begun outside the
    // panel is seen.
    juce::Desktop::getInstance().addGlobalMouseListener (this);
    animator().addChangeListener (this);

    // Focusable, so an opened panel receives the Escape key.
    setWantsKeyboardFocus (true);
    setOpaque (false);
    setVisible (false);
    setAlwaysOnTop (true);
}

PluginSidePanel::~PluginSidePanel()
{
    // Key and animator hooks go first; the animation is cancelled where it stands rather than
    // jumped to its end.
    listenToWindowKeys (false);
    animator().cancelAnimation (this, false);
    animator().removeChangeListener (this);
    juce::Desktop::getInstance().removeGlobalMouseListener (this);

    if (parent != nullptr)
        parent->removeComponentListener (this);

    dismissComponent = nullptr;
}

//==============================================================================
void PluginSidePanel::setContent (std::unique_ptr<juce::Component> content)
{
    // An empty pointer with no content changes nothing; otherwise the move assignment deletes the
    // old content, taking it out of the panel.
    if (content == contentComponent)
        return;

    contentComponent = std::move (content);

    if (contentComponent != nullptr)
        addAndMakeVisible (*contentComponent);

    resized();
}

void PluginSidePanel::setTitleBarComponent (std::unique_ptr<juce::Component> component, bool shouldShowCloseButton)
{
    if (component != titleBarComponent)
    {
        titleBarComponent = std::move (component);

        if (titleBarComponent != nullptr)
        {
            addAndMakeVisible (*titleBarComponent);
            closeButton->toFront (false);
        }

        resized();
    }

    showCloseButton = shouldShowCloseButton;
}

void PluginSidePanel::setDismissOnClickOutside (bool shouldDismiss)
{
    dismissOnClickOutside = shouldDismiss;

    if (! shouldDismiss)
    {
        dismissComponent = nullptr;
        return;
    }

    // Each call with true replaces any catcher with a new one; it starts with empty bounds, so it
    // covers nothing until the panel next opens or moves.
    dismissComponent = std::make_unique<DismissComponent> (*this);
    dismissComponent->setAlwaysOnTop (true);

    if (parent != nullptr)
    {
        parent->addAndMakeVisible (*dismissComponent);
        toFront (true);
    }
}

//==============================================================================
juce::Rectangle<int> PluginSidePanel::calculateBoundsInParent (juce::Component& parentToFit) const
{
    const auto parentWidth = parentToFit.getWidth();

    // Open: flush with its edge and no wider than the parent. Closed: just past the edge. With a
    // 600-pixel parent and width 250, a left panel sits at x 0 open and -250 closed, a right one
    // at 350 and 600.
    if (isShowing)
    {
        const auto width = juce::jmin (parentWidth, panelWidth);
        return { isOnLeft ? 0 : parentWidth - width, 0, width, parentToFit.getHeight() };
    }

    return { isOnLeft ? -panelWidth : parentWidth, 0, juce::jmax (panelWidth, 0), parentToFit.getHeight() };
}

void PluginSidePanel::showOrHide (bool show)
{
    if (parent == nullptr)
        return;

    isShowing = show;
    listenToWindowKeys (show);
    const auto target = calculateBoundsInParent (*parent);

    // The slide ends fully opaque, starting at full speed and easing to a stop; the true makes the
    // animator move an image of the panel.
    if (isAnimated)
        animator().animateComponent (this, target, 1.0f, slideMilliseconds, true, 1.0, 0.0);
    else
        setBounds (target);

    if (! show)
    {
        // The slide moves the panel itself only at its end. Closed before its slide in
        // has ended, the panel is already where it goes, so no move will take the
        // click-catcher away: it goes now, or it would dim the parent for good.
        if (dismissComponent != nullptr && getBounds() == target)
            dismissComponent->fitToParent (false);

        return;
    }

    // The animator hides the panel while its image slides in; the panel itself is
    // shown at once so that it holds the keyboard focus.
    if (! isVisible())
    {
        setVisible (true);
        grabKeyboardFocus();
    }

    if (dismissComponent != nullptr)
        dismissComponent->fitToParent (true);
}

void PluginSidePanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Other components' animations also broadcast; while this panel still slides, nothing is
    // reported.
    if (animator().isAnimating (this))
        return;

    if (onPanelShowHide != nullptr)
        onPanelShowHide (isShowing);

    // A closed panel, now past its parent's edge, is hidden once no slide is left.
    if (isVisible() && ! isShowing)
        setVisible (false);
}

//==============================================================================
void PluginSidePanel::parentHierarchyChanged()
{
    // Any ancestor's move may have taken the panel into another window.
    listenToWindowKeys (isShowing);

    auto* newParent = getParentComponent();

    if (newParent == nullptr || newParent == parent)
        return;

    if (parent != nullptr)
    {
        parent->removeComponentListener (this);

        if (dismissComponent != nullptr)
            parent->removeChildComponent (dismissComponent.get());
    }

    parent = newParent;
    parent->addComponentListener (this);

    if (dismissComponent != nullptr)
        parent->addAndMakeVisible (*dismissComponent);

    toFront (true);
}

void PluginSidePanel::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    // A parent resize jumps the panel to its place without a slide; plain moves of the parent
    // change nothing.
    if (&component == parent && wasResized)
        setBounds (calculateBoundsInParent (*parent));
}

//==============================================================================
void PluginSidePanel::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();

    // The shadow lies on the side facing into the parent: a left panel 250 wide with a 15-pixel
    // shadow has its body at 0..235 and the shadow at x 235.
    const auto shadow = juce::jmin (width, shadowWidth);
    const auto bodyX = isOnLeft ? 0 : shadow;
    const auto bodyWidth = width - shadow;
    shadowArea = { isOnLeft ? width - shadow : 0, 0, shadow, height };

    const auto titleHeight = juce::jmin (height, titleBarHeight);
    // The margin is half of any title height above 30, at most 4: a 36-pixel title gives 3, a
    // 40-pixel one 4, a title of 30 or less 0.
    const auto margin = juce::jlimit (0, maximumCloseIconMargin, (titleHeight - standardTitleHeight) / 2);
    const auto closeIconShown = showCloseButton && closeButton != nullptr;

    if (closeIconShown)
    {
        closeButton->setEdgeIndent (closeIconEdgeIndent);
        // With a 235-pixel body at x 0 and margin 0, the 26-pixel icon sits at x 207, 2 pixels
        // from the top.
        closeButton->setBounds (bodyX + bodyWidth - margin - closeIconInset, margin + 2, closeIconSize, closeIconSize);
    }

    if (titleBarComponent != nullptr)
    {
        titleBarComponent->setBounds (bodyX, 0, bodyWidth, titleHeight);
    }
    else
    {
        const auto gap = closeIconShown ? margin + standardTitleHeight : 0;
        titleLabel.setBounds (bodyX, 0, juce::jmax (bodyWidth - gap, 0), titleHeight);
    }

    if (contentComponent != nullptr)
        contentComponent->setBounds (bodyX, titleHeight, bodyWidth, height - titleHeight);
}

void PluginSidePanel::moved()
{
    if (onPanelMove != nullptr)
        onPanelMove();
}

void PluginSidePanel::paint (juce::Graphics& g)
{
    // The gradient runs from the inner alpha at the body's edge to clear at the outer edge;
    // excluding the strip afterwards keeps the body fill off it.
    if (! shadowArea.isEmpty())
    {
        const auto base = findColour (juce::SidePanel::shadowBaseColour);
        const auto area = shadowArea.toFloat();
        const auto innerX = isOnLeft ? area.getX() : area.getRight();
        const auto outerX = isOnLeft ? area.getRight() : area.getX();

        g.setGradientFill (juce::ColourGradient (base.withAlpha (shadowInnerAlpha), innerX, area.getY(),
                                                 base.withAlpha ((juce::uint8) 0), outerX, area.getY(), false));
        g.fillRect (shadowArea);
        g.excludeClipRegion (shadowArea);
    }

    g.fillAll (PluginLookAndFeel::getInstance()->panelColour);
}

void PluginSidePanel::lookAndFeelChanged()
{
    titleLabel.setFont (PluginLookAndFeel::getInstance()->boldFont.withHeight (titleFontHeight));
    titleLabel.setColour (juce::Label::textColourId, findColour (juce::SidePanel::titleTextColour));
    titleLabel.setJustificationType (juce::Justification::centred);
}

//==============================================================================
bool PluginSidePanel::keyPressed (const juce::KeyPress& key)
{
    closeOnEscape (key);

    // Escape is passed on as well, so whatever else listens for it still hears it.
    return false;
}

bool PluginSidePanel::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // A key with the focus in the panel has come through the panel's own keyPressed.
    if (! hasKeyboardFocus (true))
        closeOnEscape (key);

    return false;
}

void PluginSidePanel::closeOnEscape (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // Only a bare Escape counts; with Shift, Ctrl or Alt held the key is left alone.
    if (key.getKeyCode() == juce::KeyPress::escapeKey
        && ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown()))
    {
        // Closing is posted, so it runs after this key's dispatch rather than inside it.
        postSafely (*this, [] (PluginSidePanel& panel) { panel.showOrHide (false); });
    }
}

void PluginSidePanel::listenToWindowKeys (bool shouldListen)
{
    auto* window = shouldListen && getParentComponent() != nullptr ? getTopLevelComponent() : nullptr;

    // The same window again is a no-op, so repeated calls never add the listener twice.
    if (window == keyWindow.getComponent())
        return;

    if (keyWindow != nullptr)
        keyWindow->removeKeyListener (this);

    keyWindow = window;

    if (window != nullptr)
        window->addKeyListener (this);
}

int PluginSidePanel::getDragPosition (const juce::MouseEvent& e) const
{
    const auto screen = e.getScreenPosition();
    // Drags are measured in the parent's coordinates, the space startingBounds is in; without a
    // parent, screen x is used.
    return parent != nullptr ? parent->getLocalPoint (nullptr, screen).x : screen.x;
}

void PluginSidePanel::mouseDrag (const juce::MouseEvent& e)
{
    if (isDragging)
    {
        const auto x = getDragPosition (e);
        // For a left panel open at 0..250 and the mouse at x 100, amountMoved is 150 and the panel
        // moves to x -150; a drag inward gives a negative amount and no shift, so the panel never
        // passes its open place.
        amountMoved = isOnLeft ? startingBounds.getRight() - x : x - startingBounds.getX();
        const auto shift = juce::jmax (amountMoved, 0);
        setTopLeftPosition (isOnLeft ? startingBounds.getX() - shift : startingBounds.getX() + shift, getY());
        return;
    }

    if (! isShowing)
        return;

    // A drag that comes into the panel from outside pushes it back out.
    const auto relative = e.getEventRelativeTo (this);
    const auto local = getLocalBounds();

    if (! local.contains (relative.getMouseDownPosition()) && local.contains (relative.getPosition()))
    {
        isDragging = true;
        startingBounds = getBounds();
    }
}

void PluginSidePanel::mouseUp (const juce::MouseEvent&)
{
    if (! isDragging)
        return;

    // Dragged less than half its width the panel slides back open, otherwise it closes: with width
    // 250, 100 pixels reopens it and 150 closes it.
    showOrHide (amountMoved < panelWidth / 2);
    amountMoved = 0;
    isDragging = false;
}

std::unique_ptr<juce::AccessibilityHandler> PluginSidePanel::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::group);
}
} // namespace cmn
