#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace cmn
{
/**
    The version-is-up-to-date dialog: a short message of the update check ("up to
    date", "no internet") with an "Ok" button, shown in the editor's overlay dialog
    host (FullClientDialog) under the title "Latest Version Checker".
*/
class VersionIsAppOfDateDialog  : public juce::Component
{
public:
    /** Shows the message over the editor; nothing when there is no editor. */
    static void show (juce::Component* editor, const juce::String& message);

    static void showUpToDate (juce::Component* editor);
    static void showNoInternet (juce::Component* editor);

    static juce::String getUpToDateText();
    static juce::String getNoInternetText();

    VersionIsAppOfDateDialog (juce::Component* editor, const juce::String& message);

    const juce::String& getMessageText() const noexcept     { return messageText; }
    juce::Button& getOkButton() noexcept                    { return okButton; }

    /** The message's glyphs as paint() draws them in a dialog of this size: fitted
        into the question's text area (DialogParts) beside the disc, at most 8 lines, with the application's name kept whole on
        one line (its hyphen is no place to break). */
    static juce::GlyphArrangement layOutMessage (const juce::String& message, int width, int height);

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr const char* title = "Latest Version Checker";

private:
    juce::Component::SafePointer<juce::Component> editor;
    juce::String messageText;
    juce::TextButton okButton { "Ok" };

    JUCE_DECLARE_WEAK_REFERENCEABLE (VersionIsAppOfDateDialog)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VersionIsAppOfDateDialog)
};
} // namespace cmn
