#include "update/VersionIsAppOfDateDialog.h"

#include "ui/FullClientDialog.h"
#include "update/PluginLatestVersionChecker.h"

namespace cmn
{
namespace
{
// The size a message dialog gives itself.
constexpr int messageWidth = 500;
constexpr int messageHeight = 200;

bool fitsOnOneLine (const juce::String& text, int width, int height)
{
    auto glyphs = MessageDialog::layOutMessage (text, width, height);

    for (int i = 1; i < glyphs.getNumGlyphs(); ++i)
        if (glyphs.getGlyph (i).getBaselineY() != glyphs.getGlyph (0).getBaselineY())
            return false;

    return true;
}

/** The address cut after every "/" that does not stand before another one. */
juce::StringArray piecesOf (const juce::String& address)
{
    juce::StringArray pieces;
    int start = 0;

    for (int i = 0; i < address.length(); ++i)
    {
        if (address[i] == '/' && address[i + 1] != '/')
        {
            pieces.add (address.substring (start, i + 1));
            start = i + 1;
        }
    }

    if (start < address.length())
        pieces.add (address.substring (start));

    return pieces;
}
} // namespace

juce::String VersionIsAppOfDateDialog::breakLongAddresses (const juce::String& message, int width, int height)
{
    juce::StringArray lines;

    for (const auto& line : juce::StringArray::fromLines (message))
    {
        if (line.containsChar (' ') || fitsOnOneLine (line, width, height))
        {
            lines.add (line);
            continue;
        }

        juce::String current;

        for (const auto& piece : piecesOf (line))
        {
            if (current.isNotEmpty() && ! fitsOnOneLine (current + piece, width, height))
            {
                lines.add (current);
                current.clear();
            }

            current += piece;
        }

        lines.add (current);
    }

    return lines.joinIntoString ("\n");
}

void VersionIsAppOfDateDialog::show (juce::Component* editor, const juce::String& message)
{
    if (editor == nullptr)
        return;

    FullClientDialog::show (*editor, title, std::make_unique<VersionIsAppOfDateDialog> (message));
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
    show (editor, getNoInternetText());
}

VersionIsAppOfDateDialog::VersionIsAppOfDateDialog (const juce::String& message)
    : MessageDialog (breakLongAddresses (message, messageWidth, messageHeight))
{
}
} // namespace cmn
