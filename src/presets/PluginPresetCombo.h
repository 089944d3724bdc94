#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace cmn
{
class PluginPresetManager;

/**
    The preset selector: a drop-down that shows the current preset's name, marks
    unsaved changes with a star at its left, and lists every preset in one flat popup
    menu with a heading per folder.

    The preset manager fills it, sets its onChange and its modified flag. A pick in
    the popup, and a step with the arrow keys while it has the keyboard focus, go to
    its owner's preset manager (selectPreset), not straight to the selector, so
    unsaved changes are asked about first. The toolbar listens to its
    change message, which the manager sends after every load through the selector.

    It draws itself completely on the program's palette. Message thread only.
*/
class PluginPresetCombo  : public juce::ComboBox,
                           public juce::ChangeBroadcaster
{
public:
    /** What holds the preset manager the selector hands its picks to: the editor. */
    class Owner
    {
    public:
        virtual ~Owner() = default;

        /** The preset manager, or null when there is none. */
        virtual PluginPresetManager* getPresetManager() const noexcept = 0;
    };

    explicit PluginPresetCombo (Owner& owner);
    ~PluginPresetCombo() override;

    /** Set by the preset manager while the current preset has unsaved changes. */
    bool modified = false;

    /** Selects the item with an asynchronous change notification, which loads its
        preset; also when it is the selected item already, so that choosing the current
        preset again loads what its file holds. */
    void chooseItem (int itemId);

    /** The popup's completion: hands a pick to the preset manager, unless a modal
        window has opened in front of the selector since. */
    static void popupMenuFinished (int result, PluginPresetCombo* selector);

    /** The menu the popup shows: the items with the selected one ticked. */
    juce::PopupMenu createPopupMenu();

    void showPopup() override;

    /** The arrow keys step to the item before or after the selected one, through the
        preset manager; every other key is the combo box's. */
    bool keyPressed (const juce::KeyPress&) override;

    void resized() override;
    void paint (juce::Graphics&) override;

private:
    juce::Label* findOwnLabel() const;

    Owner& owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginPresetCombo)
};
} // namespace cmn
