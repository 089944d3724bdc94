#pragma once

#include "editor/ParamControlBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace cmn
{
class PluginEditor;

//==============================================================================
/**
    The pedal face: a panel image with the product's controls on it, which the user
    drags around inside the editor's spectrum area.

    Each control's place comes from its strip placement as fractions of the panel,
    so the layout follows the panel's size. While dragged, the panel's centre is kept
    in the processor as fractions of the spectrum area (saved with the state), and the
    editor places the panel from it.

    A right click, or a long press on a touch screen, calls showContextMenu(), which
    a product may fill in. Message thread only.
*/
class PluginControlPanel : public juce::Component,
                           private juce::Timer
{
public:
    explicit PluginControlPanel (PluginEditor& ownerEditor);
    ~PluginControlPanel() override;

    /** Builds the controls; the editor calls it once, after construction. */
    virtual void createControls() = 0;

    /** The action of a right click or of a touch long press. */
    virtual void showContextMenu() = 0;

    const juce::OwnedArray<ParamControlBase>& getControls() const noexcept    { return controls; }

    /** Whether the panel, its face and its controls are drawn from an image kept at the
        panel's size and the display's scale (the default): the spectrum animating under
        the panel then only copies it. Any repaint in the panel (a value, the hover state)
        draws the image again, to the same pixels as drawing the panel directly. */
    void setDrawnFromImage (bool shouldUseImage);
    bool isDrawnFromImage() const noexcept;

    /** The part of the panel, in its own coordinates, that its drawing covers with
        fully opaque pixels: nothing under it ever shows through. */
    juce::Rectangle<int> getOpaqueArea() const;

    /** How long a touch must be held, without moving, to open the context menu. */
    static constexpr int longPressMilliseconds = 750;

    /** True when the desktop's main pointer is a touch screen; decided on the first call. */
    static bool isTouchDevice();

    //==============================================================================
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

protected:
    /** Adds a control as a visible child; the panel owns it. */
    void addControl (std::unique_ptr<ParamControlBase> control);

    PluginEditor& ownerEditor;
    juce::Point<int> dragStartCentre;
    juce::Image backgroundImage;
    juce::OwnedArray<ParamControlBase> controls;

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginControlPanel)
};
} // namespace cmn
