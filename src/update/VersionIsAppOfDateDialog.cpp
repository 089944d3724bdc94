/*
 * Builds the texts of the update check's short message dialog and shows them over an editor. Every
 * show path ends in show(), which wraps the message in a new VersionIsAppOfDateDialog and hands it
 * to FullClientDialog under the fixed title.
 */
#include "update/VersionIsAppOfDateDialog.h"

#include "ui/FullClientDialog.h"
#include "update/PluginLatestVersionChecker.h"

namespace cmn
{
void VersionIsAppOfDateDialog::show (juce::Component* editor, const juce::String& message, Kind kind)
{
    // With no editor there is nothing to place the overlay on, so the call does nothing instead of
    // failing.
    if (editor == nullptr)
        return;

    FullClientDialog::show (*editor, title, std::make_unique<VersionIsAppOfDateDialog> (message, kind));
}

juce::String VersionIsAppOfDateDialog::getUpToDateText()
{
    // The placeholder is replaced by the name PluginLatestVersionChecker reports, so the sentence
    // names whichever application runs it.
    return juce::String ("The current version of \"_APP_\" is up to date.")
        .replace ("_APP_", PluginLatestVersionChecker::getApplicationName());
}

juce::String VersionIsAppOfDateDialog::getNoInternetText()
{
    return "No internet sites seem to be accessible from your computer. Before trying again, please check that "
           "your network is working correctly, and make sure that any firewall/security software installed on "
           "your machine isn't blocking your web connection.";
}

juce::String VersionIsAppOfDateDialog::getCheckFailedText (const juce::String& address, const juce::String& reason)
{
    return "Could not check for a newer version at:\n" + address + "\n" + reason;
}

void VersionIsAppOfDateDialog::showUpToDate (juce::Component* editor)
{
    show (editor, getUpToDateText());
}

void VersionIsAppOfDateDialog::showNoInternet (juce::Component* editor)
{
    show (editor, getNoInternetText(), Kind::warning);
}

VersionIsAppOfDateDialog::VersionIsAppOfDateDialog (const juce::String& message, Kind kindOfMessage)
    : MessageDialog (message, kindOfMessage)
{
}
} // namespace cmn
