#include "update/VersionIsAppOfDateDialog.h"

#include "ui/FullClientDialog.h"
#include "ui/PluginLookAndFeel.h"
#include "ui/DialogParts.h"
#include "update/PluginLatestVersionChecker.h"

namespace cmn
{
namespace
{
constexpr int maxMessageLines = 8;

// The "Ok" button: 3 of 11 units of the row wide, 4 units in from its left.
constexpr int buttonUnits = 11;
constexpr int buttonLeadingUnits = 4;
} // namespace

void VersionIsAppOfDateDialog::show (juce::Component* editor, const juce::String& message)
{
    if (editor == nullptr)
        return;

    FullClientDialog::show (*editor, title, std::make_unique<VersionIsAppOfDateDialog> (editor, message), 0.25f);
}

juce::String VersionIsAppOfDateDialog::getUpToDateText()
{
    return juce::String ("The current version of \"_APP_\" is up to date.")
        .replace ("_APP_", PluginLatestVersionChecker::getApplicationName());
}

juce::String VersionIsAppOfDateDialog::getNoInternetText()
{
    return "No internet sites seem to be accessible from your computer. Before trying again, please check that "
           "your network is working correctly, and make sure that any firewall/security software installed on "
           "your machine isn't blocking your web connection.";
}

void VersionIsAppOfDateDialog::showUpToDate (juce::Component* editor)
{
    show (editor, getUpToDateText());
}

void VersionIsAppOfDateDialog::showNoInternet (juce::Component* editor)
{
    show (editor, getNoInternetText());
}

VersionIsAppOfDateDialog::VersionIsAppOfDateDialog (juce::Component* editorToUse, const juce::String& message)
    : editor (editorToUse),
      messageText (message)
{
    okButton.setButtonText ("Ok");
    okButton.onClick = [this]
    {
        juce::MessageManager::callAsync ([weakThis = juce::WeakReference<VersionIsAppOfDateDialog> (this)]
        {
            if (auto* dialog = weakThis.get())
                closeEnclosingDialog (*dialog);
        });
    };

    addAndMakeVisible (okButton);
    setSize (500, 200);
}

void VersionIsAppOfDateDialog::paint (juce::Graphics& g)
{
    DialogParts::paintQuestionDisc (g, getWidth(), getHeight());

    g.setColour (PluginLookAndFeel::getInstance()->textColour);
    layOutMessage (messageText, getWidth(), getHeight()).draw (g);
}

juce::GlyphArrangement VersionIsAppOfDateDialog::layOutMessage (const juce::String& message, int width, int height)
{
    // Fitted text breaks lines after a hyphen as well as at blanks; in the name a
    // non-breaking hyphen (U+2011, drawn alike) keeps "Vexmora-" and "Kestrelon" together.
    const auto name = PluginLatestVersionChecker::getApplicationName();
    const auto text = message.replace (name, name.replace ("-", juce::String::charToString (0x2011)));

    const auto area = DialogParts::getQuestionTextArea (width, height).toFloat();
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (PluginLookAndFeel::getInstance()->mainFont, text, area.getX(), area.getY(),
                          area.getWidth(), area.getHeight(), juce::Justification::centredLeft, maxMessageLines, 1.0f);
    return glyphs;
}

void VersionIsAppOfDateDialog::resized()
{
    DialogParts::layoutButtonRow (DialogParts::getWorkArea (getWidth(), getHeight()), buttonUnits, { &okButton },
                                  buttonLeadingUnits);
}
} // namespace cmn
