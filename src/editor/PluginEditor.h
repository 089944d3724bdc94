#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/MainMenuItem.h"
#include "presets/PluginPresetCombo.h"
#include "ui/MessageDialog.h"
#include "update/PluginLatestVersionChecker.h"

#include <memory>
#include <vector>

namespace cmn
{
class PluginProcessor;
class PluginControlPanel;
class PluginRightPanel;
class SpectrumPanel;
class PluginStatusBar;
class PluginPromoBar;
class PluginSidePanel;
class PluginToolbar;
class PluginPresetManager;

//==============================================================================
/**
    The editor base: the whole content of the program's main window.

    From top to bottom: the toolbar strip, the spectrum display with the draggable
    control panel over it and the frequency labels under it, the status bar and the
    promotion bar; a right-hand panel docks at the right edge (hidden in this product).
    The editor records its size and the control panel's place in the processor, so
    both are saved with the state.

    A product editor derives from it and supplies its control panel through
    createControlPanel(). Construction has two steps: the constructor, then
    initialise(), which the processor calls after giving the editor its size.

    The editor is also the model of the main menu's list: choosing an entry closes
    the side panel and runs the entry's action one message-loop turn later.
    Message thread only.
*/
class PluginEditor : public juce::AudioProcessorEditor,
                     public juce::ListBoxModel,
                     public PluginLatestVersionChecker::Listener,
                     public juce::FileDragAndDropTarget,
                     public PluginPresetCombo::Owner
{
public:
    class MainMenuHeader;
    class MainMenuContent;

    explicit PluginEditor (PluginProcessor& processor);
    ~PluginEditor() override;

    /** The size of a new editor when none is stored. */
    virtual juce::Point<int> getDefaultSize() const;

    /** A new control panel for this editor, owned by the caller; nullptr for none. */
    virtual std::unique_ptr<PluginControlPanel> createControlPanel() = 0;

    /** The main menu's entries, in display order. */
    virtual const std::vector<MainMenuItem>& getMainMenuItems() const;

    /** The second construction step: builds the control panel and its controls, raises
        the editor to its minimum size and sets the resize limits. From then on every
        layout records the editor's size in the processor. */
    void initialise();

    PluginProcessor& getPluginProcessor() const noexcept       { return processor; }
    PluginControlPanel* getControlPanel() const noexcept        { return controlPanel.get(); }
    PluginRightPanel* getRightPanel() const noexcept            { return rightPanel.get(); }
    SpectrumPanel* getSpectrumPanel() const noexcept            { return spectrumPanel.get(); }
    PluginStatusBar* getStatusBar() const noexcept              { return statusBar.get(); }
    PluginPromoBar* getPromoBar() const noexcept                { return promoBar.get(); }
    PluginSidePanel* getSidePanel() const noexcept              { return sidePanel.get(); }
    PluginToolbar* getToolbar() const noexcept                  { return toolbar.get(); }

    /** The preset manager, which the toolbar's preset controls work on. */
    PluginPresetManager* getPresetManager() const noexcept override { return presetManager.get(); }

    //==============================================================================
    /** Heights of the bars and the band of frequency labels under the spectrum display. */
    static constexpr int toolbarHeight = 30;
    static constexpr int statusBarHeight = 30;
    static constexpr int frequencyLabelBandHeight = 20;

    /** Where each part of the window goes for an editor of the given size. */
    struct Layout
    {
        juce::Rectangle<int> toolbar, promoBar, statusBar, rightPanel, spectrum;
    };

    /** The layout of an editor of `width` x `height` with a promotion bar of the given
        height (0 for none) and a right panel of the given width. */
    static Layout computeLayout (int width, int height, int promoBarHeight,
                                 int rightPanelWidth, bool rightPanelVisible);

    /** The spectrum display's bounds: the area the control panel moves in. */
    juce::Rectangle<int> getSpectrumArea() const noexcept       { return spectrumArea; }

    /** The spectrum display's drawing area, in editor coordinates. */
    juce::Rectangle<int> getSpectrumPlotArea() const noexcept;

    //==============================================================================
    /** Puts the control panel at the centre stored in the processor, inside the
        spectrum area. */
    void placeControlPanel();

    /** Turns a control-panel centre in screen coordinates into the fractions of the
        spectrum area that the processor stores, each limited to 0..1. */
    juce::Point<float> controlPanelCentreToFraction (juce::Point<int> screenPosition) const;

    //==============================================================================
    /** A frequency label under the spectrum display. */
    struct FrequencyLabel
    {
        juce::String text;
        juce::Rectangle<int> box;
    };

    /** The labels of the processor's grid frequencies (every one but the last), each
        in a 50 x 15 box centred on its grid line, under the spectrum display; their
        text is the display's own (SpectrumPanel::frequencyLabelText). */
    std::vector<FrequencyLabel> getFrequencyLabels() const;

    /** Takes the promotion bar out and deletes it, and gives its space to the other
        parts; does nothing once it is gone. */
    void removePromoBar();

    //==============================================================================
    /** Selects the window's rendering engine; 10 selects none. */
    void setRenderMode (int mode);

    /** The short name of the engine in use: "SFT" for the software renderer. */
    const juce::String& getRenderName() const noexcept          { return renderName; }

    static constexpr int noRenderMode = 10;

    //==============================================================================
    /** Starts a check for a newer version, unless one is on its way (nothing happens
        then) or the editor is not initialised yet. The result shows as the new-version
        window, the "up to date" message, the no-internet message or the message that
        the check could not be done, with its reason. */
    void checkForLatestUpdate();

    /** Shows the outcome of a finished check, once no other dialog is open over the editor. */
    void versionCheckFinished (PluginLatestVersionChecker& checker) override;

    /** Shows a message of the update check (a failed download), once no other dialog
        is open over the editor. */
    void showUpdateMessage (const juce::String& message, MessageDialog::Kind kind = MessageDialog::Kind::note);

    PluginLatestVersionChecker* getVersionChecker() const noexcept  { return versionChecker.get(); }

    //==============================================================================
    /** The font of the main menu's rows. */
    const juce::Font& getMenuFont() const noexcept              { return menuFont; }

    /** The height of a main-menu row: two and a half times the menu font's. */
    int getMenuRowHeight() const noexcept;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    void selectedRowsChanged (int lastRowSelected) override;
    juce::MouseCursor getMouseCursorForRow (int row) override;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void parentHierarchyChanged() override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

protected:
    int renderMode = noRenderMode;
    juce::String renderName;
    PluginProcessor& processor;
    std::unique_ptr<PluginPresetManager> presetManager;

    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    std::unique_ptr<PluginSidePanel> sidePanel;
    std::unique_ptr<PluginRightPanel> rightPanel;
    std::unique_ptr<PluginToolbar> toolbar;
    juce::Font menuFont;
    std::vector<MainMenuItem> menuItems;
    bool isInitialised = false;
    std::unique_ptr<SpectrumPanel> spectrumPanel;
    std::unique_ptr<PluginControlPanel> controlPanel;
    std::unique_ptr<PluginStatusBar> statusBar;
    std::unique_ptr<PluginPromoBar> promoBar;

    juce::Rectangle<int> spectrumArea;

    // Last, so that it goes first: a check in flight ends before anything it reports to.
    std::unique_ptr<PluginLatestVersionChecker> versionChecker;

private:
    void fillMainMenuItems();

    void createSidePanel();
    void sidePanelShownOrHidden (bool isShowing);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginEditor)
};
} // namespace cmn
