#include "update/VersionIsAppOfDateDialog.h"

#include "ui/FullClientDialog.h"
#include "ui/PluginLookAndFeel.h"
#include "update/PluginLatestVersionChecker.h"

namespace cmn
{
namespace
{
constexpr int margin = 10;
constexpr int buttonRowHeight = 24;
constexpr int bottomBand = 40;
constexpr int maxMessageLines = 8;

struct ContentArea
{
    int width, height, iconSize;
};

ContentArea contentAreaFor (int w, int h)
{
    const auto width = juce::jmax (0, w - 2 * margin);
    const auto height = juce::jmax (0, h - juce::jmin (h, bottomBand) - 2 * margin);
    return { width, height, juce::jmin (width, height) };
}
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

juce::Rectangle<int> VersionIsAppOfDateDialog::getIconArea (int width, int height)
{
    const auto area = contentAreaFor (width, height);
    const auto k = area.height / 6;
    return { margin + k, margin + k, juce::jmax (0, area.iconSize - 2 * k), juce::jmax (0, area.height - 2 * k) };
}

juce::Rectangle<int> VersionIsAppOfDateDialog::getTextArea (int width, int height)
{
    const auto area = contentAreaFor (width, height);
    return { margin + area.iconSize, 30, juce::jmax (0, area.width - area.iconSize), juce::jmax (0, area.height - 40) };
}

void VersionIsAppOfDateDialog::paint (juce::Graphics& g)
{
    const auto& lf = *PluginLookAndFeel::getInstance();
    g.fillAll (lf.windowBackgroundColour);

    const auto icon = getIconArea (getWidth(), getHeight()).toFloat();
    juce::Path questionIcon;
    questionIcon.addEllipse (icon);

    juce::GlyphArrangement glyphs;
    const juce::Font questionFont (juce::Font::getDefaultSansSerifFontName(),
                                   juce::jlimit (0.1f, 10000.0f, icon.getHeight() * 0.9f), juce::Font::bold);
    glyphs.addFittedText (questionFont, "?", icon.getX(), icon.getY(), icon.getWidth(), icon.getHeight(),
                          juce::Justification::centred, 1);
    glyphs.createPath (questionIcon);

    questionIcon.setUsingNonZeroWinding (false);
    g.setColour (juce::Colour (0x6600b0b9));
    g.fillPath (questionIcon);

    g.setColour (lf.textColour);
    layOutMessage (messageText, getWidth(), getHeight()).draw (g);
}

juce::GlyphArrangement VersionIsAppOfDateDialog::layOutMessage (const juce::String& message, int width, int height)
{
    // Fitted text breaks lines after a hyphen as well as at blanks; in the name a
    // non-breaking hyphen (U+2011, drawn alike) keeps "Vexmora-" and "Kestrelon" together.
    const auto name = PluginLatestVersionChecker::getApplicationName();
    const auto text = message.replace (name, name.replace ("-", juce::String::charToString (0x2011)));

    const auto area = getTextArea (width, height).toFloat();
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (PluginLookAndFeel::getInstance()->mainFont, text, area.getX(), area.getY(),
                          area.getWidth(), area.getHeight(), juce::Justification::centredLeft, maxMessageLines, 1.0f);
    return glyphs;
}

void VersionIsAppOfDateDialog::resized()
{
    const auto w = juce::jmax (0, getWidth() - 2 * margin);
    const auto h = juce::jmax (0, getHeight() - 2 * margin);
    const auto row = juce::jmin (buttonRowHeight, h);
    const auto unit = w / 11;
    const auto skip = juce::jmin (w, 4 * unit);
    okButton.setBounds (margin + skip, margin + h - row, juce::jmin (w - skip, 3 * unit), row);
}
} // namespace cmn
