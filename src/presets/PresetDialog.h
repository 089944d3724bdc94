#pragma once

#include "presets/PluginPresetManager.h"

#include <functional>
#include <initializer_list>

namespace cmn
{
/**
    What the preset manager's dialogs share: the manager they act for, held by a weak
    reference, and the row of buttons along the bottom of the working area, the last
    of them "Cancel", which only closes the dialog.

    A button that confirms closes the dialog and posts its action, which runs after
    the dialog has gone and only while the manager still exists. A dialog takes one
    answer: a click that comes after the first answer (or after Escape, or a click
    outside), before the dialog has gone, does nothing.
*/
class PresetDialog  : public juce::Component
{
public:
    ~PresetDialog() override;

    /** Lays out the button row. */
    void resized() override;

protected:
    /** The height of every preset dialog. */
    static constexpr int dialogHeight = 180;

    /** The button row's unit is the working area's width divided by unitDivisor. */
    PresetDialog (PluginPresetManager& manager, int unitDivisor);

    /** Adds the buttons to the row, followed by "Cancel". */
    void addButtonRow (std::initializer_list<juce::TextButton*> buttonsBeforeCancel);

    /** Closes the dialog, then posts the action for the manager; nothing when the
        dialog has been answered or closed already. */
    void closeThenPost (std::function<void (PluginPresetManager&)> action);

    juce::WeakReference<PluginPresetManager> manager;

private:
    int unitDivisor;
    juce::Array<juce::Component*> rowButtons;
    juce::TextButton cancelButton { "Cancel" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetDialog)
};
} // namespace cmn
