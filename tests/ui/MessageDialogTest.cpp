#include "ui/MessageDialog.h"

#include "ui/DialogParts.h"
#include "ui/PluginLookAndFeel.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace
{
/** The lines of the message as the dialog draws them, from the top, with the
    application's unbreakable hyphen read as a plain one. */
std::vector<juce::String> drawnLines (const cmn::MessageDialog& dialog)
{
    auto glyphs = cmn::MessageDialog::layOutMessage (dialog.getMessageText(), dialog.getWidth(), dialog.getHeight());
    std::map<float, juce::String> byBaseline;

    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        byBaseline[glyphs.getGlyph (i).getBaselineY()] += juce::String::charToString (glyphs.getGlyph (i).getCharacter());

    std::vector<juce::String> lines;

    for (const auto& [baseline, text] : byBaseline)
        lines.push_back (text.replace (juce::String::charToString (0x2011), "-").trim());

    return lines;
}

// A path inside a sentence (a file that could not be written) or on a line of its own
// breaks only after a "/" or at a blank of the message, never inside a name, and
// every character of the message is drawn.
TEST (MessageDialog, AFileOrAnAddressBreaksOnlyAfterASlashOrAtABlank)
{
    const juce::String messages[] {
        "Unable to write file '/home/player/Documents/Vexmora/Plugin_Presets/Vexmora-Kestrelon/User/Warm fuzz.kstl_preset': "
        "Permission denied",
        "The settings file\n/home/player/.config/Vexmora/Vexmora-Kestrelon.settings\ncould not be written: its folder "
        "could not be made (File exists).",
        "Failed to download from:\nhttps://downloads.vexmora.example/kestrelon/releases/stable/linux-x86_64/Kestrelon-1.0.1.run",
    };

    for (const auto& message : messages)
    {
        const cmn::MessageDialog dialog (message);
        const auto lines = drawnLines (dialog);
        ASSERT_GT (lines.size(), 1u) << message;

        for (size_t i = 0; i + 1 < lines.size(); ++i)
        {
            const auto& line = lines[i];
            const auto next = lines[i + 1];
            const auto atABlank = message.contains (line.fromLastOccurrenceOf (" ", false, false) + " "
                                                    + next.upToFirstOccurrenceOf (" ", false, false))
                               || message.contains (line + "\n" + next.upToFirstOccurrenceOf (" ", false, false));

            EXPECT_TRUE (line.endsWithChar ('/') || atABlank) << "broken inside a name: " << line << " | " << next;
        }

        juce::String drawn;

        for (const auto& line : lines)
            drawn += line;

        EXPECT_EQ (drawn.removeCharacters (" "), message.removeCharacters (" \n")) << message;
    }
}
} // namespace

namespace
{
bool isNear (juce::Colour actual, juce::Colour expected)
{
    const auto near = [] (int a, int b) { return std::abs (a - b) <= 2; };
    return near (actual.getRed(), expected.getRed()) && near (actual.getGreen(), expected.getGreen())
        && near (actual.getBlue(), expected.getBlue());
}

// A failure's message shows the look-and-feel's red warning triangle, any other the
// teal question disc.
TEST (MessageDialog, AFailureShowsTheWarningTriangleAndANoteTheDisc)
{
    const auto background = cmn::PluginLookAndFeel::getInstance()->windowBackgroundColour;
    const auto red = background.overlaidWith (juce::Colour (0x66ff2a00));
    const auto teal = background.overlaidWith (juce::Colour (0x6600b0b9));

    for (const auto kind : { cmn::MessageDialog::Kind::warning, cmn::MessageDialog::Kind::note })
    {
        cmn::MessageDialog dialog ("Could not write the file.", kind);
        const auto image = dialog.createComponentSnapshot (dialog.getLocalBounds(), true, 1.0f);
        const auto icon = cmn::DialogParts::getQuestionIconArea (dialog.getWidth(), dialog.getHeight());
        const auto warning = kind == cmn::MessageDialog::Kind::warning;

        // Just above the bottom edge, below the sign, both shapes cover the middle.
        const auto bottomMiddle = image.getPixelAt (icon.getCentreX(), icon.getBottom() - 3);
        EXPECT_TRUE (isNear (bottomMiddle, warning ? red : teal)) << bottomMiddle.toDisplayString (true);

        // Halfway down by the left edge the disc is wide, the triangle still narrow.
        const auto leftMiddle = image.getPixelAt (icon.getX() + 8, icon.getCentreY());
        EXPECT_TRUE (isNear (leftMiddle, warning ? background : teal)) << leftMiddle.toDisplayString (true);
    }
}
} // namespace
