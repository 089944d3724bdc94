#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace cmn
{
/**
    A short message with an "Ok" button, shown in the window's overlay dialog host
    (FullClientDialog): how the program tells the player what happened, the update
    check's answers and every failure the player caused or waits on alike.

    The message is fitted beside its icon, at most 8 lines; the application's name
    is kept whole on one line (its hyphen is no place to break), and an address or a
    path too long for a line breaks after a "/", never inside a name. The lines are
    laid out when the dialog's size changes, not at every repaint.
*/
class MessageDialog  : public juce::Component
{
public:
    /** What the message says, shown by its icon: a failure (something the player did
        or waits on did not happen) has the warning triangle, a note (what was asked
        for happened, or how things stand) the information disc. */
    enum class Kind
    {
        note,
        warning
    };

    /** Shows the message over the parent now, or once the modal window in front of it
        (a dialog open in its window, or a window of its own) has closed
        (ModalWindows::callWhenNoneInFront); nothing when the parent is null or goes
        first. */
    static void show (juce::Component* parent, const juce::String& title, const juce::String& message,
                      Kind kind = Kind::note);

    MessageDialog (const juce::String& message, Kind kind = Kind::note);
    ~MessageDialog() override;

    const juce::String& getMessageText() const noexcept     { return messageText; }
    Kind getKind() const noexcept                           { return kind; }
    juce::Button& getOkButton() noexcept                    { return okButton; }

    /** The message's glyphs as paint() draws them in a dialog of this size. */
    static juce::GlyphArrangement layOutMessage (const juce::String& message, int width, int height);

    /** The message with every word that holds a "/" and is too long for one line of a
        message of this size (an address or a path) put on lines of its own, broken
        after a "/" ("//" stays whole), each line as long as fits; the text after it
        goes on from its last line. A piece too long for a line on its own is left as
        it is. */
    static juce::String breakLongPaths (const juce::String& message, int width, int height);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::String messageText;
    Kind kind;
    juce::GlyphArrangement laidOutMessage;
    juce::TextButton okButton { "Ok" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MessageDialog)
};
} // namespace cmn
