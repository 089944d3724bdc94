#pragma once

#include "ui/MessageDialog.h"

namespace cmn
{
/**
    The version-is-up-to-date dialog: a short message of the update check ("up to
    date", "no internet", a check that could not be done, a failed download) with an
    "Ok" button, shown in the editor's overlay dialog host (FullClientDialog) under the
    title "Latest Version Checker".
*/
class VersionIsAppOfDateDialog  : public MessageDialog
{
public:
    /** Shows the message over the editor; nothing when there is no editor. */
    static void show (juce::Component* editor, const juce::String& message, Kind kind = Kind::note);

    static void showUpToDate (juce::Component* editor);
    static void showNoInternet (juce::Component* editor);

    static juce::String getUpToDateText();
    static juce::String getNoInternetText();

    /** The message of a check that could not be done: the address asked, and why. */
    static juce::String getCheckFailedText (const juce::String& address, const juce::String& reason);

    explicit VersionIsAppOfDateDialog (const juce::String& message, Kind kind = Kind::note);

    static constexpr const char* title = "Latest Version Checker";

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VersionIsAppOfDateDialog)
};
} // namespace cmn
