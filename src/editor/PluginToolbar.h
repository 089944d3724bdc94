#pragma once

#include "ui/PluginLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace cmn
{
class PluginEditor;
class PluginPresetCombo;
class PluginPresetManager;

/**
    The bar across the top of the editor: the main-menu button, save, save as,
    undo and redo, the preset selector between previous and next, delete, and a
    red notice that shows while the stand-alone host mutes the audio input.

    The buttons' enabled states follow the processor's undo history and the current
    preset. Undo, redo, previous, next and the menu button act inside the click;
    save, save as, delete and the notice open dialogs or touch files, so they are
    posted to the message loop and do nothing if the toolbar is gone by then.

    Message thread only.
*/
class PluginToolbar  : public juce::Component,
                       private juce::ChangeListener
{
public:
    /** Draws the notice button as a red rounded square under its white icon. */
    class InputMutedButtonLF  : public PluginLookAndFeel
    {
    public:
        /** The square's colour: darker while pressed, brighter under the mouse. */
        static juce::Colour getFillColour (bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown);

        void drawDrawableButton (juce::Graphics&, juce::DrawableButton&,
                                 bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    };

    explicit PluginToolbar (PluginEditor& editor);
    ~PluginToolbar() override;

    /** Shows or hides the input-muted notice and lays the bar out again. */
    void showInputMutedNotice (bool shouldShow);

    /** Where everything goes on a bar of the given size. */
    struct Layout
    {
        juce::Rectangle<int> menu, save, saveAs, undo, redo, previous, presetCombo, next, deletePreset, notice;
    };

    static Layout computeLayout (int width, int height);

    /** The preset selector; the editor hands it to its preset manager. */
    PluginPresetCombo* getPresetCombo() const noexcept       { return presetCombo.get(); }

    juce::Button& getMenuButton() const noexcept             { return *menuButton; }
    juce::Button& getUndoButton() const noexcept             { return *undoButton; }
    juce::Button& getRedoButton() const noexcept             { return *redoButton; }
    juce::Button& getPreviousPresetButton() const noexcept   { return *previousPresetButton; }
    juce::Button& getNextPresetButton() const noexcept       { return *nextPresetButton; }
    juce::Button& getDeletePresetButton() const noexcept     { return *deletePresetButton; }
    juce::Button& getSavePresetButton() const noexcept       { return *savePresetButton; }
    juce::Button& getSavePresetAsButton() const noexcept     { return *savePresetAsButton; }
    juce::Button& getInputMutedButton() const noexcept       { return *inputMutedButton; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void updateButtonStates();
    void addButton (juce::Button& button, const juce::String& tooltip, std::function<void()> action);
    /** Posts the action for the editor's preset manager; it runs if the toolbar and
        the manager are still there then. */
    void postToPresetManager (std::function<void (PluginPresetManager&)> action);
    void showAudioSettings();

    std::unique_ptr<PluginPresetCombo> presetCombo;
    PluginEditor& editor;
    std::unique_ptr<juce::DrawableButton> menuButton;
    std::unique_ptr<juce::DrawableButton> undoButton;
    std::unique_ptr<juce::DrawableButton> redoButton;
    std::unique_ptr<juce::DrawableButton> previousPresetButton;
    std::unique_ptr<juce::DrawableButton> nextPresetButton;
    std::unique_ptr<juce::DrawableButton> deletePresetButton;
    std::unique_ptr<juce::DrawableButton> savePresetButton;
    std::unique_ptr<juce::DrawableButton> savePresetAsButton;
    std::unique_ptr<InputMutedButtonLF> inputMutedLookAndFeel;
    std::unique_ptr<juce::DrawableButton> inputMutedButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginToolbar)
};
} // namespace cmn
