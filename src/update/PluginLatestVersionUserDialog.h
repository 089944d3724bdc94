#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace cmn
{
class PluginLatestVersionChecker;

/**
    The content of the new-version window: the offer, the release notes, and "OK"
    (download) or "Cancel".

    The window is a modal dialog window of its own, centred on the screen, that deletes
    itself when it is dismissed; while it is open, the main window's close button
    (QuitControl) still quits, which closes it. It refers to the checker only weakly: when the editor
    (and with it the checker) has gone, "OK" just closes the window.

    It answers the keyboard: "OK", the default button, has the focus when the window
    opens; Tab and shift-Tab move the focus between the two buttons, drawn around the
    one that has it; Return or Space presses the focused button (Return presses "OK"
    when neither has the focus); Escape is "Cancel".
*/
class PluginLatestVersionUserDialog  : public juce::Component,
                                       private juce::Button::Listener
{
public:
    /** Opens the new-version window. */
    static void show (PluginLatestVersionChecker& checker, const juce::String& applicationName,
                      const juce::String& releaseNotes);

    /** The window's title for the application. */
    static juce::String getWindowTitle (const juce::String& applicationName);

    PluginLatestVersionUserDialog (PluginLatestVersionChecker& checker, const juce::String& applicationName,
                                   const juce::String& releaseNotes);
    ~PluginLatestVersionUserDialog() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    void parentHierarchyChanged() override;

    static constexpr int dialogWidth = 518;
    static constexpr int dialogHeight = 269;

private:
    void buttonClicked (juce::Button*) override;

    juce::WeakReference<PluginLatestVersionChecker> checker;
    juce::Label contentLabel { "Content Label" };
    juce::Label changeLogLabel { "Change Log Label" };
    juce::TextButton okButton { "OK Button" };
    juce::TextButton cancelButton { "Cancel Button" };
    juce::TextEditor changeLog { "Change Log" };
    std::unique_ptr<juce::Drawable> infoIcon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginLatestVersionUserDialog)
};
} // namespace cmn
