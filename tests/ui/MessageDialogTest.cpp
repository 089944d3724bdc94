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
/** How many pixels of the area differ between the two images. */
int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int differing = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            differing += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

    return differing;
}

// A failure's message shows the look-and-feel's warning triangle, any other its
// information disc, never the question disc: a message asks nothing.
TEST (MessageDialog, AFailureShowsTheWarningTriangleAndANoteTheInformationDisc)
{
    using Icon = juce::MessageBoxIconType;
    using Kind = cmn::MessageDialog::Kind;

    for (const auto& [kind, icon] : { std::pair { Kind::warning, Icon::WarningIcon }, std::pair { Kind::note, Icon::InfoIcon } })
    {
        cmn::MessageDialog dialog ("Could not write the file.", kind);
        const auto image = dialog.createComponentSnapshot (dialog.getLocalBounds(), true, 1.0f);
        const auto area = cmn::DialogParts::getQuestionIconArea (dialog.getWidth(), dialog.getHeight());

        const auto iconAlone = [&] (Icon type)
        {
            juce::Image drawn (juce::Image::ARGB, dialog.getWidth(), dialog.getHeight(), true);
            juce::Graphics g (drawn);
            g.fillAll (cmn::PluginLookAndFeel::getInstance()->windowBackgroundColour);
            cmn::PluginLookAndFeel::drawAlertIcon (g, type, area.toFloat());
            return drawn;
        };

        const auto warning = kind == Kind::warning;
        EXPECT_EQ (differingPixels (image, iconAlone (icon), area), 0) << (warning ? "warning" : "note");
        EXPECT_GT (differingPixels (image, iconAlone (Icon::QuestionIcon), area), 100) << (warning ? "warning" : "note");
    }
}
} // namespace
