/*
 * Checks the preset-name, save-changes and delete dialogs for their size, child layout, question
 * text and painted colours, then drives them with keys and clicks. The fixture writes one user
 * preset with a long name and opens the editor. Tests that send events need an X display and skip
 * without one; the list-pick test also needs XTest, because the popup list must take real server
 * clicks. Dialogs appear and close through the message loop, so each step waits with
 * runMessageLoopUntil for a dialog to show up or go away.
 */
#include "presets/PresetFixture.h"

#include "editor/DesktopEvents.h"
#include "support/PopupLists.h"
#include "support/XServerInput.h"
#include "editor/PluginSidePanel.h"

#include "presets/AskUserAboutDelete.h"
#include "presets/AskUserAboutPresetName.h"
#include "presets/AskUserAboutSaveChanges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace
{
using cmn::PluginPresetManager;
using kestrelon::test::PresetFixture;
using kestrelon::test::runMessageLoopUntil;

/** The bounds of the content's children of a class, keyed by their text. */
template <typename ChildClass>
std::map<juce::String, juce::Rectangle<int>> childBounds (juce::Component& content,
                                                          juce::String (*textOf) (ChildClass&))
{
    // Keyed by text, so children that share a text keep only the last one's bounds.
    std::map<juce::String, juce::Rectangle<int>> bounds;

    // Only direct children are visited, not deeper descendants.
    for (auto* child : content.getChildren())
        if (auto* typed = dynamic_cast<ChildClass*> (child))
            bounds[textOf (*typed)] = typed->getBounds();

    return bounds;
}

juce::String buttonText (juce::TextButton& b)  { return b.getButtonText(); }
juce::String labelText (juce::Label& l)        { return l.getText(); }
// The prefix keeps an editor's entry apart from a label with the same text.
juce::String editorText (juce::TextEditor& e)  { return "editor:" + e.getText(); }

using Bounds = std::map<juce::String, juce::Rectangle<int>>;

class PresetDialogsTest : public PresetFixture
{
protected:
    void SetUp() override
    {
        PresetFixture::SetUp();
        writePreset ("User/u.kstl_preset", "A rather long preset name", "{U}");
        openEditor();
    }
};

TEST_F (PresetDialogsTest, SizesTextsAndButtonBounds)
{
    PluginPresetManager::AskUserAboutPresetName name (manager(), "Proposed", nullptr);
    // The bool picks the question: true asks about saving as a new preset, false about saving
    // changes.
    PluginPresetManager::AskUserAboutSaveChanges changes (manager(), 2, true);
    PluginPresetManager::AskUserAboutDelete question (manager(), entryOf ("{U}"));

    // Buttons share a width and a spacing: 114 wide and 152 apart (a 38-pixel gap) in the name and
    // save-changes dialogs, and 129 wide and 172 apart in the delete dialog.
    EXPECT_EQ (name.getBounds(), juce::Rectangle<int> (0, 0, 400, 180));
    EXPECT_EQ (childBounds (name, buttonText),
               (Bounds { { "Ok", { 86, 146, 114, 24 } }, { "Cancel", { 238, 146, 114, 24 } } }));
    EXPECT_EQ (childBounds (name, labelText),
               (Bounds { { "Enter name of the preset:", { 10, 30, 380, 27 } } }));
    EXPECT_EQ (childBounds (name, editorText), (Bounds { { "editor:Proposed", { 10, 70, 380, 27 } } }));

    EXPECT_EQ (changes.getBounds(), juce::Rectangle<int> (0, 0, 600, 180));
    EXPECT_EQ (childBounds (changes, buttonText),
               (Bounds { { "Yes", { 86, 146, 114, 24 } }, { "No", { 238, 146, 114, 24 } },
                         { "Cancel", { 390, 146, 114, 24 } } }));
    EXPECT_EQ (changes.getQuestion(), "Do you want to save changes as a new preset?");
    EXPECT_EQ (PluginPresetManager::AskUserAboutSaveChanges (manager(), 2, false).getQuestion(),
               "Do you want to save changes?");

    EXPECT_EQ (question.getBounds(), juce::Rectangle<int> (0, 0, 500, 180));
    EXPECT_EQ (childBounds (question, buttonText),
               (Bounds { { "Ok", { 96, 146, 129, 24 } }, { "Cancel", { 268, 146, 129, 24 } } }));
    EXPECT_EQ (question.getQuestion(), "Do you want to delete preset 'A rather long preset name'?");
    // An empty entry gives an empty name between the quotes.
    EXPECT_EQ (PluginPresetManager::AskUserAboutDelete (manager(), cmn::PresetListEntry {}).getQuestion(),
               "Do you want to delete preset ''?");
}

TEST_F (PresetDialogsTest, TheQuestionsDrawTheTealIconAndTheNameDialogItsBackground)
{
    PluginPresetManager::AskUserAboutDelete question (manager(), entryOf ("{U}"));
    // The snapshot is taken at scale 1, so pixel positions match component coordinates.
    const auto image = question.createComponentSnapshot (question.getLocalBounds(), true, 1.0f);

    // The disc's rim is teal at alpha 0x66 over the background; its corner is plain.
    const auto background = juce::Colour (0xff0e1621);
    EXPECT_EQ (image.getPixelAt (32, 32), background);
    // overlaidWith blends the translucent teal over the background; each channel may be off by 1
    // through rounding.
    const auto teal = background.overlaidWith (juce::Colour (0x6600b0b9));
    const auto rim = image.getPixelAt (38, 70);
    EXPECT_NEAR (rim.getRed(), teal.getRed(), 1);
    EXPECT_NEAR (rim.getGreen(), teal.getGreen(), 1);
    EXPECT_NEAR (rim.getBlue(), teal.getBlue(), 1);

    PluginPresetManager::AskUserAboutPresetName name (manager(), "x", nullptr);
    const auto nameImage = name.createComponentSnapshot (name.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (nameImage.getPixelAt (5, 5), background);
}
// The name field has the keyboard focus when the dialog opens; Escape typed there
// must still close the dialog, without saving anything.
TEST_F (PresetDialogsTest, EscapeInTheNameFieldClosesTheSaveAsDialog)
{
    if (! kestrelon::test::hasDisplay())
        GTEST_SKIP() << "needs an X display";

    kestrelon::test::DesktopEvents events (*editor);
    manager().askUserToSavePresetAs (nullptr);
    // askUserToSavePresetAs shows the dialog through the message loop, hence the wait.
    ASSERT_TRUE (runMessageLoopUntil ([this] { return openDialog<PluginPresetManager::AskUserAboutPresetName>() != nullptr; }));

    auto* focused = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent());
    ASSERT_NE (focused, nullptr);
    // The focused editor must be the name field of this dialog, not some other text editor.
    EXPECT_EQ (focused->getParentComponent(), openDialog<PluginPresetManager::AskUserAboutPresetName>());

    events.key (juce::KeyPress (juce::KeyPress::escapeKey));

    EXPECT_TRUE (runMessageLoopUntil ([this] { return openDialog<PluginPresetManager::AskUserAboutPresetName>() == nullptr; }));
    settle();
    // Still only the u.kstl_preset written by SetUp, so Escape saved nothing.
    EXPECT_EQ (presetFolder.getChildFile ("User").getNumberOfChildFiles (juce::File::findFiles), 1);
}

// The proposed name is selected, so typing replaces it, and Return in the name field
// saves as "Ok" does.
TEST_F (PresetDialogsTest, ReturnInTheNameFieldSavesAndTypingReplacesTheProposedName)
{
    if (! kestrelon::test::hasDisplay())
        GTEST_SKIP() << "needs an X display";

    kestrelon::test::DesktopEvents events (*editor);
    manager().askUserToSavePresetAs (nullptr);
    ASSERT_TRUE (runMessageLoopUntil ([this] { return openDialog<PluginPresetManager::AskUserAboutPresetName>() != nullptr; }));

    auto* field = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent());
    ASSERT_NE (field, nullptr);
    EXPECT_TRUE (field->getText().isNotEmpty());
    EXPECT_EQ (field->getHighlightedText(), field->getText());

    // 'Z' replaces the highlighted name, so the saved file has to be User/Z.kstl_preset.
    events.key (juce::KeyPress ('Z', juce::ModifierKeys(), 'Z'));
    events.key (juce::KeyPress (juce::KeyPress::returnKey));

    const auto saved = presetFolder.getChildFile ("User/Z.kstl_preset");
    EXPECT_TRUE (runMessageLoopUntil ([&] { return saved.existsAsFile(); })) << "Return saved nothing";
    EXPECT_TRUE (runMessageLoopUntil ([this] { return openDialog<PluginPresetManager::AskUserAboutPresetName>() == nullptr; }));
}

// "Preset has changes" asked by "Reset to defaults" in the main menu opens with "Yes"
// focused, as a message opens with "Ok": Return answers at once.
TEST_F (PresetDialogsTest, ReturnAnswersYesInThePresetHasChangesQuestionOfReset)
{
    if (! kestrelon::test::hasDisplay())
        GTEST_SKIP() << "needs an X display";

    kestrelon::test::DesktopEvents events (*editor);
    // The change is what makes Reset ask about saving first.
    modify (0.42f);

    auto* panel = editor->getSidePanel();
    ASSERT_NE (panel, nullptr);
    const auto& animator = juce::Desktop::getInstance().getAnimator();
    panel->showOrHide (true);
    // Clicks by position only hit the right row once the panel has stopped sliding.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! animator.isAnimating (panel); }));

    const auto& items = editor->getMainMenuItems();
    const auto reset = std::find_if (items.begin(), items.end(), [] (const auto& item) { return item.text == "Reset to defaults"; });
    ASSERT_NE (reset, items.end());
    auto* menu = panel->getContent();
    ASSERT_NE (menu, nullptr);
    const auto rowHeight = editor->getMenuRowHeight();
    // The row's centre is its index × rowHeight plus half a row in the menu's coordinates,
    // converted to the editor's; with 30-pixel rows, the third item is clicked at y = 75.
    events.click (editor->getLocalPoint (menu, juce::Point<int> (menu->getWidth() / 2,
                                                                 (int) (reset - items.begin()) * rowHeight + rowHeight / 2)));

    ASSERT_TRUE (runMessageLoopUntil ([this] { return openDialog<PluginPresetManager::AskUserAboutSaveChanges>() != nullptr; }))
        << "Reset did not ask";
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! animator.isAnimating (panel); }));
    // Return is sent only after any panel animation has ended and pending messages have run.
    settle();

    events.key (juce::KeyPress (juce::KeyPress::returnKey));
    // Yes leads on to the preset-name dialog, so seeing that dialog shows that Return answered
    // Yes.
    EXPECT_TRUE (runMessageLoopUntil ([this] { return openDialog<PluginPresetManager::AskUserAboutPresetName>() != nullptr; }))
        << "Return did not answer Yes";
}

// The same question asked by a click in the selector's list: the list, as it closes,
// hands the window's focus back to the selector, and Return still answers Yes.
TEST_F (PresetDialogsTest, ReturnAnswersYesInThePresetHasChangesQuestionOfAPickInTheList)
{
    // Clicks and keys here go through the X server, so focus moves as it would for a real user.
    kestrelon::test::XServerInput screen;

    if (! screen.isAvailable())
        GTEST_SKIP() << "needs an X display with XTest";

    kestrelon::test::DesktopEvents onScreen (*editor);
    // Clicking by screen position needs the window to be on screen first.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return screen.isOnScreen (*editor); }));
    modify (0.42f);

    screen.clickCentreOf (*combo());
    // Null when no list appeared that was ready to take clicks.
    auto* list = kestrelon::test::waitForListTakingClicks (screen);
    ASSERT_NE (list, nullptr) << "the click opened no list";
    auto* row = kestrelon::test::findListRow (*list, "A rather long preset name");
    ASSERT_NE (row, nullptr);
    screen.clickCentreOf (*row);

    ASSERT_TRUE (runMessageLoopUntil ([this] { return openDialog<PluginPresetManager::AskUserAboutSaveChanges>() != nullptr; }))
        << "the pick did not ask";

    // The window has the server's focus back, which the program heard before the key.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return screen.hasInputFocus (*editor); }));
    screen.key ("Return");
    EXPECT_TRUE (runMessageLoopUntil ([this] { return openDialog<PluginPresetManager::AskUserAboutPresetName>() != nullptr; }))
        << "Return did not answer Yes";
}

// The dialog closes a message-loop turn after "Ok"; a second click that comes before
// that is no second answer: one preset saved, one file deleted (here a copied
// preset file shares the uid of the one deleted, as copies do).
TEST_F (PresetDialogsTest, ASecondClickOnOkBeforeTheDialogHasGoneDoesNothing)
{
    if (! kestrelon::test::hasDisplay())
        GTEST_SKIP() << "needs an X display";

    // Same uid {U} as u.kstl_preset, so two files share it.
    writePreset ("User/copy of u.kstl_preset", "A rather long preset name", "{U}");
    // The list is rebuilt so that the new file is listed before a preset is selected by uid.
    manager().rebuildPresetList();
    manager().selectPreset (entryOf ("{U}").itemId);
    ASSERT_TRUE (runMessageLoopUntil ([this] { return processor.currentPresetUid == "{U}"; }));

    struct Case { const char* name; std::function<void()> ask; int userFilesChange; };
    const Case cases[] = {
        { "delete",  [this] { manager().askUserToDeletePreset(); }, -1 },
        { "save as", [this] { manager().askUserToSavePresetAs (nullptr); }, 1 } };

    kestrelon::test::DesktopEvents events (*editor);
    const auto countUserFiles = [this] { return presetFolder.getChildFile ("User").getNumberOfChildFiles (juce::File::findFiles); };

    for (const auto& c : cases)
    {
        const auto userFilesBefore = countUserFiles();
        c.ask();
        // Looked up right after the ask without waiting, so the dialog must already exist.
        auto* dialog = cmn::FullClientDialog::findOpenDialog (*editor);
        ASSERT_NE (dialog, nullptr) << c.name;

        // Ok's bounds are in the content's coordinates; adding the content's position moves them
        // into its parent's coordinates.
        const auto ok = childBounds (*dialog->getContent(), buttonText)["Ok"] + dialog->getContent()->getPosition();
        events.click (ok.getCentre());
        // The second click comes before any posted message has run, so the dialog is still there
        // to receive it.
        events.click (ok.getCentre());
        kestrelon::test::runPostedMessages();

        // Delete removes one file and save as adds one; a second answer would make that two.
        EXPECT_EQ (countUserFiles(), userFilesBefore + c.userFilesChange) << c.name;
        // No dialog may still be modal when the next case asks.
        ASSERT_TRUE (kestrelon::test::runMessageLoopUntilNoneIsModal());
    }
}
} // namespace
