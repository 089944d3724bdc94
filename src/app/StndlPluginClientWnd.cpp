/*
 * Shows the processor's editor as the main window's content, using a generic parameter editor when
 * the processor has none. It sizes itself to the editor's transformed bounds, and it keeps the
 * frame's resize limits in line with the editor's constrainer plus the frame border. The holder's
 * input-mute value drives the toolbar notice, but only for processors with a potential feedback
 * loop. When the component gains a parent, it hands the product icon to the hosting window.
 */
#include "app/StndlPluginClientWnd.h"

#include "app/StndlPluginFrameWnd.h"
#include "editor/PluginEditor.h"
#include "editor/PluginToolbar.h"
#include "ui/BinResManager.h"

namespace cmn
{
StndlPluginClientWnd::StndlPluginClientWnd (StndlPluginFrameWnd& ownerWindow)
    : owner (ownerWindow)
{
    auto& holder = *owner.getPluginHolder();
    auto& processor = *holder.processor;

    // The editor is owned here, so the destructor must tell the processor before deleting it.
    if (processor.hasEditor())
        editor.reset (processor.createEditorIfNeeded());
    else
        editor = std::make_unique<juce::GenericAudioProcessorEditor> (processor);

    // Shares the holder's value, so changes made there reach valueChanged.
    inputMutedValue.referTo (holder.shouldMuteInput);

    if (editor != nullptr)
    {
        editor->addComponentListener (this);
        takeEditorSize();
        addAndMakeVisible (editor.get());
    }

    auto muted = false;

    // Without a potential feedback loop the notice always starts, and stays, off.
    if (holder.processorHasPotentialFeedbackLoop)
    {
        inputMutedValue.addListener (this);
        muted = (bool) inputMutedValue.getValue();
    }

    // This runs even when unmuted, because it also sets the frame's resize limits and the initial
    // size.
    setInputMutedNotice (muted);
}

StndlPluginClientWnd::~StndlPluginClientWnd()
{
    if (editor != nullptr)
    {
        editor->removeComponentListener (this);

        // The processor can already be gone, so it is checked first.
        if (auto* processor = owner.getPluginHolder()->processor.get())
            processor->editorBeingDeleted (editor.get());

        editor = nullptr;
    }

    inputMutedValue.removeListener (this);
    // Detaches from the holder's value so it no longer holds a reference to it.
    inputMutedValue.referTo (juce::Value());
}

//==============================================================================
void StndlPluginClientWnd::setInputMutedNotice (bool muted)
{
    if (editor == nullptr)
        return;

    if (auto* constrainer = editor->getConstrainer())
    {
        const auto border = owner.getContentComponentBorder();
        const auto extraWidth = border.getLeftAndRight();
        const auto extraHeight = border.getTopAndBottom();

        // Each limit is widened by the frame's border, and the minimums are at least 10. For
        // example, an editor minimum width of 400 with a border of 4 gives 404.
        owner.setResizeLimits (juce::jmax (10, constrainer->getMinimumWidth() + extraWidth),
                               juce::jmax (10, constrainer->getMinimumHeight() + extraHeight),
                               constrainer->getMaximumWidth() + extraWidth,
                               constrainer->getMaximumHeight() + extraHeight);
    }

    takeEditorSize();

    // The product editor's toolbar carries the only visible notice of muted input.
    if (auto* pluginEditor = dynamic_cast<PluginEditor*> (editor.get()))
        if (auto* toolbar = pluginEditor->getToolbar())
            toolbar->showInputMutedNotice (muted);
}

void StndlPluginClientWnd::showAudioSettings()
{
    showAudioSettings (*this);
}

void StndlPluginClientWnd::showAudioSettings (juce::Component& parent)
{
    if (auto* holder = owner.getPluginHolder())
        holder->showAudioSettingsDialog (parent);
}

void StndlPluginClientWnd::takeEditorSize()
{
    // This is the editor's bounds mapped through its transform. For example, a 400x300 editor
    // scaled by 1.5 gives 600x450. Every caller guarantees the editor is non-null.
    const auto area = getLocalArea (editor.get(), editor->getLocalBounds());
    setSize (area.getWidth(), area.getHeight());
}

//==============================================================================
void StndlPluginClientWnd::valueChanged (juce::Value& value)
{
    setInputMutedNotice ((bool) value.getValue());
}

void StndlPluginClientWnd::componentMovedOrResized (juce::Component&, bool, bool)
{
    // Called when the editor changes its own size, so the window follows it.
    takeEditorSize();
}

void StndlPluginClientWnd::resized()
{
    if (editor == nullptr)
        return;

    const auto area = getLocalBounds();
    // The inverse transform maps this component's area into the editor's coordinates. For example,
    // 600x450 at scale 1.5 becomes 400x300 at the top-left.
    const auto position = area.getTopLeft().toFloat().transformedBy (editor->getTransform().inverted());
    const auto size = editor->getLocalArea (this, area.toFloat());

    // The editor's constrainer can still adjust these bounds.
    editor->setBoundsConstrained ({ juce::roundToInt (position.x), juce::roundToInt (position.y),
                                    juce::roundToInt (size.getWidth()), juce::roundToInt (size.getHeight()) });
}

void StndlPluginClientWnd::parentHierarchyChanged()
{
    // Without a parent there is no window to give an icon.
    if (getParentComponent() == nullptr)
        return;

    const auto icon = BinResManager::getImage (BinResManager::productIconId);

    // On the desktop the component has its own peer; otherwise the parent's peer holds the window.
    auto* peer = isOnDesktop() ? getPeer() : getParentComponent()->getPeer();

    if (peer == nullptr)
        return;

    if (auto* window = dynamic_cast<juce::DocumentWindow*> (&peer->getComponent()))
    {
        window->setIcon (icon);
        // Repainting the title bar makes the new icon appear there.
        window->repaint (window->getTitleBarArea());
    }

    // An empty image would clear the native icon; keep whatever it had instead.
    if (icon.isValid())
        peer->setIcon (icon);
}
} // namespace cmn
