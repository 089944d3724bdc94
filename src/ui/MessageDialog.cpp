#include "ui/MessageDialog.h"

#include "product/KestrelonProduct.h"
#include "ui/DialogParts.h"
#include "ui/FullClientDialog.h"
#include "ui/ModalWindows.h"
#include "ui/PluginLookAndFeel.h"

namespace cmn
{
namespace
{
constexpr int maxMessageLines = 8;

// The "Ok" button: 3 of 11 units of the row wide, 4 units in from its left.
constexpr int buttonUnits = 11;
constexpr int buttonLeadingUnits = 4;

// The size a message dialog gives itself.
constexpr int messageWidth = 500;
constexpr int messageHeight = 200;

/** The text fitted beside the icon of a dialog of this size. */
juce::GlyphArrangement fitText (const juce::String& message, int width, int height)
{
    // Fitted text breaks lines after a hyphen as well as at blanks; in the name a
    // non-breaking hyphen (U+2011, drawn alike) keeps "Vexmora-" and "Kestrelon" together.
    const juce::String name (KestrelonProduct::applicationName);
    const auto text = message.replace (name, name.replace ("-", juce::String::charToString (0x2011)));

    const auto area = DialogParts::getQuestionTextArea (width, height).toFloat();
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (PluginLookAndFeel::getInstance()->mainFont, text, area.getX(), area.getY(),
                          area.getWidth(), area.getHeight(), juce::Justification::centredLeft, maxMessageLines, 1.0f);
    return glyphs;
}

bool fitsOnOneLine (const juce::String& text, int width, int height)
{
    auto glyphs = fitText (text, width, height);

    for (int i = 1; i < glyphs.getNumGlyphs(); ++i)
        if (glyphs.getGlyph (i).getBaselineY() != glyphs.getGlyph (0).getBaselineY())
            return false;

    return true;
}

/** The path cut after every "/" that does not stand before another one. */
juce::StringArray piecesOf (const juce::String& path)
{
    juce::StringArray pieces;
    int start = 0;

    for (int i = 0; i < path.length(); ++i)
    {
        if (path[i] == '/' && path[i + 1] != '/')
        {
            pieces.add (path.substring (start, i + 1));
            start = i + 1;
        }
    }

    if (start < path.length())
        pieces.add (path.substring (start));

    return pieces;
}

/** The path's pieces gathered into lines, each as long as fits. */
juce::StringArray breakPath (const juce::String& path, int width, int height)
{
    juce::StringArray lines;
    juce::String current;

    for (const auto& piece : piecesOf (path))
    {
        if (current.isNotEmpty() && ! fitsOnOneLine (current + piece, width, height))
        {
            lines.add (current);
            current.clear();
        }

        current += piece;
    }

    lines.add (current);
    return lines;
}
} // namespace

juce::String MessageDialog::breakLongPaths (const juce::String& message, int width, int height)
{
    juce::StringArray lines;

    for (const auto& line : juce::StringArray::fromLines (message))
    {
        juce::String text;

        for (const auto& word : juce::StringArray::fromTokens (line, " ", {}))
        {
            if (! word.containsChar ('/') || fitsOnOneLine (word, width, height))
            {
                text += (text.isEmpty() || text.endsWithChar ('\n') ? "" : " ") + word;
                continue;
            }

            if (text.isNotEmpty() && ! text.endsWithChar ('\n'))
                text += "\n";

            text += breakPath (word, width, height).joinIntoString ("\n");
        }

        lines.add (text);
    }

    return lines.joinIntoString ("\n");
}

void MessageDialog::show (juce::Component* parent, const juce::String& title, const juce::String& message, Kind kind)
{
    if (parent == nullptr)
        return;

    juce::Component::SafePointer<juce::Component> safeParent (parent);

    ModalWindows::callWhenNoneInFront (*parent, [safeParent, title, message, kind]
    {
        if (auto* target = safeParent.getComponent())
            FullClientDialog::show (*target, title, std::make_unique<MessageDialog> (message, kind));
    });
}

MessageDialog::MessageDialog (const juce::String& message, Kind kindOfMessage)
    : messageText (message), kind (kindOfMessage)
{
    // "Ok" only closes (the close is posted), so it may take the keyboard focus.
    okButton.onClick = [this] { closeEnclosingDialog (*this); };
    FullClientDialog::takesFocusFirst (okButton);

    addAndMakeVisible (okButton);
    setSize (messageWidth, messageHeight);
}

MessageDialog::~MessageDialog() = default;

void MessageDialog::paint (juce::Graphics& g)
{
    DialogParts::paintIcon (g, getWidth(), getHeight(),
                            kind == Kind::warning ? juce::MessageBoxIconType::WarningIcon
                                                  : juce::MessageBoxIconType::InfoIcon);

    g.setColour (PluginLookAndFeel::getInstance()->textColour);
    laidOutMessage.draw (g);
}

juce::GlyphArrangement MessageDialog::layOutMessage (const juce::String& message, int width, int height)
{
    return fitText (breakLongPaths (message, width, height), width, height);
}

void MessageDialog::resized()
{
    // Breaking long paths measures the text many times over: once per size, not per repaint.
    laidOutMessage = layOutMessage (messageText, getWidth(), getHeight());

    DialogParts::layoutButtonRow (DialogParts::getWorkArea (getWidth(), getHeight()), buttonUnits, { &okButton },
                                  buttonLeadingUnits);
}
} // namespace cmn
