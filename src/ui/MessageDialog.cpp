#include "ui/MessageDialog.h"

#include "product/KestrelonProduct.h"
#include "ui/DialogParts.h"
#include "ui/FullClientDialog.h"
#include "ui/PluginLookAndFeel.h"

namespace cmn
{
namespace
{
constexpr int maxMessageLines = 8;

// The "Ok" button: 3 of 11 units of the row wide, 4 units in from its left.
constexpr int buttonUnits = 11;
constexpr int buttonLeadingUnits = 4;
} // namespace

void MessageDialog::show (juce::Component* parent, const juce::String& title, const juce::String& message)
{
    if (parent == nullptr)
        return;

    juce::Component::SafePointer<juce::Component> safeParent (parent);

    FullClientDialog::callWhenNoDialogIsOpen (*parent, [safeParent, title, message]
    {
        if (auto* target = safeParent.getComponent())
            FullClientDialog::show (*target, title, std::make_unique<MessageDialog> (message));
    });
}

MessageDialog::MessageDialog (const juce::String& message)
    : messageText (message)
{
    // "Ok" only closes (the close is posted), so it may take the keyboard focus.
    okButton.onClick = [this] { closeEnclosingDialog (*this); };
    FullClientDialog::takesFocusFirst (okButton);

    addAndMakeVisible (okButton);
    setSize (500, 200);
}

MessageDialog::~MessageDialog() = default;

void MessageDialog::paint (juce::Graphics& g)
{
    DialogParts::paintQuestionDisc (g, getWidth(), getHeight());

    g.setColour (PluginLookAndFeel::getInstance()->textColour);
    layOutMessage (messageText, getWidth(), getHeight()).draw (g);
}

juce::GlyphArrangement MessageDialog::layOutMessage (const juce::String& message, int width, int height)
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

void MessageDialog::resized()
{
    DialogParts::layoutButtonRow (DialogParts::getWorkArea (getWidth(), getHeight()), buttonUnits, { &okButton },
                                  buttonLeadingUnits);
}
} // namespace cmn
