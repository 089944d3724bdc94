#include "presets/PresetFixture.h"

#include "editor/DesktopEvents.h"
#include "presets/AskUserAboutDelete.h"
#include "support/Screenshot.h"
#include "support/TemporaryFolder.h"
#include "ui/PluginLookAndFeel.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
using kestrelon::test::PresetFixture;

/** The selector's menu as text: "name#id", "---" for a separator, "[heading]", and
    a "*" before a ticked item. */
juce::StringArray describeMenu (const juce::PopupMenu& menu)
{
    juce::StringArray rows;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        if (item.isSeparator)
            rows.add ("---");
        else if (item.isSectionHeader)
            rows.add ("[" + item.text + "]");
        else
            rows.add ((item.isTicked ? "*" : "") + item.text + "#" + juce::String (item.itemID));
    }

    return rows;
}

class PresetListTest : public PresetFixture
{
protected:
    /** A tree with every kind of entry the scan meets. */
    void writeTree()
    {
        writePreset ("a.kstl_preset", "A", "{A}");
        writePreset ("B folder/x.kstl_preset", "X", "{X}");
        writeText ("broken.kstl_preset", "\x01 this is not XML");
        writePreset ("c.KSTL_PRESET", "", "{C}");
        writePreset ("d.xml", "D", "{D}");
        writePreset ("User/Live/live.kstl_preset", "Live one", "{LIVE}");
        writePreset ("User/u1.kstl_preset", "U1", "{U1}");
        writePreset ("user/low.kstl_preset", "Low", "{LOW}");
        writePreset ("zz.kstl_preset", "ZZ", "{ZZ}");
        presetFolder.getChildFile ("Empty").createDirectory();
        presetFolder.getChildFile ("Outer/Inner").createDirectory();
        writePreset ("Outer/Inner/in.kstl_preset", "In", "{IN}");
    }
};

TEST_F (PresetListTest, AnEmptyFolderGivesTheDefaultPresetAlone)
{
    openEditor();

    const auto& list = presetList().getXml();
    EXPECT_EQ (list.getTagName(), "Vexmora_Vexmora-Kestrelon");
    EXPECT_EQ (list.getNumAttributes(), 0);
    ASSERT_EQ (list.getNumChildElements(), 1);
    EXPECT_EQ (presetList().getItemCounter(), 1);

    const auto* node = list.getChildElement (0);
    EXPECT_EQ (node->getTagName(), "preset1");
    EXPECT_EQ (node->getStringAttribute ("uid"), "{04C6D348-F041-D486-003F-DD970C58DE41}");
    EXPECT_EQ (node->getStringAttribute ("preset_name"), "default");
    EXPECT_EQ (node->getStringAttribute ("itemId"), "1");
    EXPECT_EQ (node->getStringAttribute ("is_user"), "0");
    EXPECT_FALSE (node->hasAttribute ("preset_file"));
    EXPECT_TRUE (processor.matchesParameterValues (*node));
    EXPECT_EQ (processor.currentPresetUid, "{04C6D348-F041-D486-003F-DD970C58DE41}");

    EXPECT_EQ (describeMenu (combo()->createPopupMenu()), juce::StringArray ("*default#1"));
    EXPECT_EQ (combo()->getText(), "default");
}

TEST_F (PresetListTest, ScanNumbersDepthFirstInNameOrderAndMarksOnlyExactUserFolders)
{
    writeTree();
    openEditor();

    struct Expected { const char* uid; int itemId; const char* file; bool isUser; };
    const Expected cases[] = {
        { "{A}", 2, "a.kstl_preset", false },
        { "{X}", 3, "B folder/x.kstl_preset", false },
        // 4 is the broken file
        { "{C}", 5, "c.KSTL_PRESET", false },                // capitals in the extension
        { "{IN}", 6, "Outer/Inner/in.kstl_preset", false },
        { "{LIVE}", 7, "User/Live/live.kstl_preset", false },  // a sub-folder of User
        { "{U1}", 8, "User/u1.kstl_preset", true },
        { "{LOW}", 9, "user/low.kstl_preset", false },       // User only in exact case
        { "{ZZ}", 10, "zz.kstl_preset", false },
    };

    for (const auto& c : cases)
    {
        cmn::PresetListEntry entry;
        ASSERT_TRUE (presetList().findPresetByUid (c.uid, entry)) << c.uid;
        EXPECT_EQ (entry.itemId, c.itemId) << c.uid;
        EXPECT_EQ (entry.presetFile, presetFolder.getChildFile (c.file)) << c.uid;
        EXPECT_EQ (entry.isUser, c.isUser) << c.uid;
        EXPECT_FALSE (entry.modified) << c.uid;
    }

    EXPECT_EQ (presetList().getItemCounter(), 10);

    // The unparsable file takes an id but holds only what the scan sets.
    cmn::PresetListEntry broken;
    ASSERT_TRUE (presetList().findPresetByItemId (4, broken));
    EXPECT_EQ (broken.presetFile, presetFolder.getChildFile ("broken.kstl_preset"));
    EXPECT_TRUE (broken.uid.isEmpty());
    EXPECT_FALSE (presetList().findPresetByUid ("{D}", broken));   // .xml is not a preset

    EXPECT_EQ (describeMenu (combo()->createPopupMenu()),
               juce::StringArray ({ "*default#1", "A#2", "---", "[B folder]", "X#3", "(Unnamed preset)#5",
                                    "---", "[Outer]", "---", "[Inner]", "In#6",
                                    "---", "[User]", "---", "[Live]", "Live one#7", "U1#8",
                                    "---", "[user]", "Low#9", "ZZ#10" }));
}

TEST_F (PresetListTest, NamesShowOnOneLineWithoutControlCharactersAndTheFilesKeepThem)
{
    writePreset ("a.kstl_preset", "Two\nLines", "{TWO}");
    writePreset ("b.kstl_preset", "\tTab\r\n", "{TAB}");
    writePreset ("c.kstl_preset", "\n", "{BREAK}");
    writePreset ("d.kstl_preset", juce::CharPointer_UTF8 ("Caf\xc3\xa9 \xe2\x99\xaa"), "{D}");
    openEditor();

    juce::StringArray expected ({ "*default#1", "TwoLines#2", "Tab#3", "(Unnamed preset)#4" });
    expected.add (juce::CharPointer_UTF8 ("Caf\xc3\xa9 \xe2\x99\xaa#5"));   // other characters stay
    EXPECT_EQ (describeMenu (combo()->createPopupMenu()), expected);

    combo()->setSelectedId (2, juce::dontSendNotification);
    EXPECT_EQ (combo()->getText(), "TwoLines");

    EXPECT_EQ (entryOf ("{TWO}").presetName, "Two\nLines");
    EXPECT_EQ (cmn::PluginPresetManager::AskUserAboutDelete (manager(), entryOf ("{TWO}")).getQuestion(),
               "Do you want to delete preset 'TwoLines'?");
}

TEST_F (PresetListTest, FindersRejectAtOnceAndTheFirstOfTwoEqualUidsWins)
{
    writePreset ("a.kstl_preset", "First", "{SAME}");
    const auto second = writePreset ("b.kstl_preset", "Second", "{SAME}");
    openEditor();

    cmn::PresetListEntry entry;
    ASSERT_TRUE (presetList().findPresetByUid ("{SAME}", entry));
    EXPECT_EQ (entry.presetName, "First");

    EXPECT_FALSE (presetList().findPresetByUid ("", entry));
    EXPECT_FALSE (presetList().findPresetByUid ("{same}", entry));   // uids are exact
    EXPECT_FALSE (presetList().findPresetByItemId (0, entry));
    EXPECT_FALSE (presetList().findPresetByItemId (presetList().getItemCounter() + 1, entry));
    EXPECT_TRUE (presetList().findPresetByItemId (presetList().getItemCounter(), entry));

    // Files are found only while they exist.
    EXPECT_TRUE (presetList().findPresetByFile (second.getFullPathName(), entry));
    EXPECT_EQ (entry.presetName, "Second");
    ASSERT_TRUE (second.deleteFile());
    EXPECT_FALSE (presetList().findPresetByFile (second.getFullPathName(), entry));
    EXPECT_FALSE (presetList().findPresetByFile ("", entry));
}

// On Linux two names that differ in case are two files.
TEST_F (PresetListTest, FilesAreFoundByTheirExactPath)
{
    const auto upper = writePreset ("User/BASS.kstl_preset", "Other", "{OTHER}");
    const auto lower = writePreset ("User/Bass.kstl_preset", "Bass", "{BASS}");
    openEditor();

    cmn::PresetListEntry entry;
    ASSERT_TRUE (presetList().findPresetByFile (lower.getFullPathName(), entry));
    EXPECT_EQ (entry.presetName, "Bass");
    ASSERT_TRUE (presetList().findPresetByFile (upper.getFullPathName(), entry));
    EXPECT_EQ (entry.presetName, "Other");
    EXPECT_FALSE (presetList().findPresetByFile (presetFolder.getChildFile ("User/bass.kstl_preset").getFullPathName(), entry));
}

// Presets kept on another disk or in a synced folder: the preset folder's own
// folders may be links, and are listed as the folders they lead to, so what Save As
// writes there shows in the list. Links further down, and links that lead back to
// the preset folder or above it, are not followed.
TEST_F (PresetListTest, TopFoldersThatAreLinksAreListedAndSaveAsLandsInThem)
{
    const kestrelon::test::TemporaryFolder elsewhere;
    ASSERT_TRUE (elsewhere.getFile().getChildFile ("Mine.kstl_preset")
                     .replaceWithText ("<p uid=\"{LINKED}\" preset_name=\"Mine\"/>"));

    const auto link = [] (const juce::File& target, const juce::File& at)
    {
        at.getParentDirectory().createDirectory();
        ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), at.getFullPathName().toRawUTF8()), 0);
    };

    link (elsewhere.getFile(), presetFolder.getChildFile ("User"));
    link (presetFolder, presetFolder.getChildFile ("Self"));
    link (presetFolder.getParentDirectory(), presetFolder.getChildFile ("Up"));
    link (elsewhere.getFile(), presetFolder.getChildFile ("Deep/Link"));
    openEditor();

    const auto entry = entryOf ("{LINKED}");
    ASSERT_GT (entry.itemId, 0);
    EXPECT_EQ (entry.presetFile, presetFolder.getChildFile ("User/Mine.kstl_preset"));
    EXPECT_TRUE (entry.isUser);
    EXPECT_EQ (presetList().getItemCounter(), 2) << "a link was followed below the top or back up";

    ASSERT_TRUE (manager().saveAsNewPreset ("New"));
    EXPECT_TRUE (elsewhere.getFile().getChildFile ("New.kstl_preset").existsAsFile());
    EXPECT_EQ (entryOf (processor.currentPresetUid).presetName, "New");
    EXPECT_EQ (combo()->getText(), "New");
}

// A file that cannot be read takes an item id but loads nothing: previous, next and
// the neighbour a delete loads step over it.
TEST_F (PresetListTest, SteppingPassesOverFilesThatLoadNothing)
{
    writePreset ("User/a.kstl_preset", "A", "{A}");
    writeText ("User/b.kstl_preset", "not a preset");
    writePreset ("User/c.kstl_preset", "C", "{C}");
    writeText ("User/d.kstl_preset", "");
    openEditor();    // default 1, A 2, b 3, C 4, d 5

    const auto step = [this] (bool next, const juce::String& expected)
    {
        next ? manager().selectNextPreset() : manager().selectPreviousPreset();
        kestrelon::test::runPostedMessages();
        EXPECT_EQ (processor.currentPresetUid, expected);
        EXPECT_EQ (combo()->getText(), entryOf (expected).presetName);
    };

    step (true, "{A}");
    step (true, "{C}");
    EXPECT_FALSE (manager().canSelectNextPreset());
    step (false, "{A}");

    // Deleting A loads C, the next one that loads; deleting C then loads the default.
    EXPECT_TRUE (manager().deletePreset (presetFolder.getChildFile ("User/a.kstl_preset")));
    EXPECT_EQ (processor.currentPresetUid, "{C}");
    EXPECT_TRUE (manager().deletePreset (presetFolder.getChildFile ("User/c.kstl_preset")));
    EXPECT_EQ (processor.currentPresetUid, cmn::PluginProcessor::defaultPresetUid);
}

TEST_F (PresetListTest, KnobChangesSetTheModifiedMarkAndReturningClearsIt)
{
    openEditor();
    const auto drive = valueOf ("drive");

    setParameter ("drive", 0.9f);
    ASSERT_TRUE (kestrelon::test::runMessageLoopUntil ([this] { return combo()->modified; }));
    EXPECT_TRUE (manager().isCurrentPresetModified());

    setParameter ("drive", drive);
    ASSERT_TRUE (kestrelon::test::runMessageLoopUntil ([this] { return ! combo()->modified; }));
    EXPECT_FALSE (manager().isCurrentPresetModified());
}

//==============================================================================
/** Whether any pixel of the area is close to the colour. */
bool hasColourIn (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);

            if (std::abs (p.getRed() - colour.getRed()) < 24 && std::abs (p.getGreen() - colour.getGreen()) < 24
                && std::abs (p.getBlue() - colour.getBlue()) < 24)
                return true;
        }

    return false;
}

TEST_F (PresetListTest, SelectorDrawsTheStarOnlyWhileModifiedAndTheNameBesideIt)
{
    openEditor();
    const auto& lf = *cmn::PluginLookAndFeel::getInstance();
    const juce::Rectangle<int> starArea (0, 1, 20, 24), nameArea (22, 1, 200, 24);

    const auto plain = combo()->createComponentSnapshot (combo()->getLocalBounds(), true, 1.0f);
    EXPECT_EQ (plain.getPixelAt (130, 13), lf.windowBackgroundColour);
    EXPECT_FALSE (hasColourIn (plain, starArea, lf.highlightColour));
    EXPECT_TRUE (hasColourIn (plain, nameArea, lf.textColour));

    combo()->modified = true;
    const auto starred = combo()->createComponentSnapshot (combo()->getLocalBounds(), true, 1.0f);
    EXPECT_TRUE (hasColourIn (starred, starArea, lf.highlightColour));

    // Nothing selected: frame, arrow and star, no name.
    combo()->setSelectedId (-1, juce::dontSendNotification);
    const auto empty = combo()->createComponentSnapshot (combo()->getLocalBounds(), true, 1.0f);
    EXPECT_FALSE (hasColourIn (empty, nameArea, lf.textColour));
    EXPECT_TRUE (hasColourIn (empty, starArea, lf.highlightColour));
}

// A name too long for the selector ends in an ellipsis before the arrow: the arrow's
// end of the selector looks as it does with a short name.
TEST_F (PresetListTest, ALongNameEndsInAnEllipsisBeforeTheArrow)
{
    const auto longName = juce::String::repeatedString ("Overdriven low end ", 12);
    writePreset ("a.kstl_preset", "Short", "{A}");
    writePreset ("b.kstl_preset", longName, "{B}");
    openEditor();

    const auto snapshotWith = [this] (const juce::String& name)
    {
        for (int i = 0; i < combo()->getNumItems(); ++i)
            if (combo()->getItemText (i) == name)
                manager().selectPreset (combo()->getItemId (i));

        kestrelon::test::runMessageLoopUntil ([&] { return combo()->getText() == name; });
        return combo()->createComponentSnapshot (combo()->getLocalBounds(), true, 1.0f);
    };

    const auto shortOne = snapshotWith ("Short");
    const auto longOne = snapshotWith (longName);
    ASSERT_EQ (combo()->getText(), longName);

    const auto w = combo()->getWidth(), h = combo()->getHeight();
    const juce::Rectangle<int> arrowEnd (w - 30, 0, 30, h);

    for (int y = arrowEnd.getY(); y < arrowEnd.getBottom(); ++y)
        for (int x = arrowEnd.getX(); x < arrowEnd.getRight(); ++x)
            ASSERT_EQ (longOne.getPixelAt (x, y), shortOne.getPixelAt (x, y)) << "the name runs on at " << x << ", " << y;

    // The name (its ellipsis) reaches close to the arrow.
    const auto& lf = *cmn::PluginLookAndFeel::getInstance();
    EXPECT_TRUE (hasColourIn (longOne, { w - 45, 0, 15, h }, lf.textColour));
    EXPECT_FALSE (hasColourIn (shortOne, { w - 45, 0, 15, h }, lf.textColour));
}

//==============================================================================
/** The open popup menu's window, if any. */
juce::Component* findPopupWindow (const juce::Component& except)
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); window != &except && window->getName() == "menu" && window->isShowing())
            return window;

    return nullptr;
}

// A click opens the list as a player would; a name of 3000 characters is elided
// within a capped width instead of making the list as wide as the screen.
TEST_F (PresetListTest, TheOpenListHasACappedWidth)
{
    if (! kestrelon::test::hasDisplay())
        GTEST_SKIP() << "needs an X display";

    writePreset ("a.kstl_preset", "Short", "{A}");
    writePreset ("b.kstl_preset", juce::String::repeatedString ("Long", 750), "{B}");
    writePreset ("c.kstl_preset", "Two\nLines", "{C}");
    writePreset ("d.kstl_preset", "After", "{D}");
    openEditor();

    kestrelon::test::DesktopEvents events (*editor);
    events.click (editor->getLocalPoint (combo(), combo()->getLocalBounds().getCentre()));

    juce::Component* popup = nullptr;
    ASSERT_TRUE (kestrelon::test::runMessageLoopUntil ([&] { return (popup = findPopupWindow (*editor)) != nullptr; }));

    EXPECT_GE (popup->getWidth(), combo()->getWidth());
    EXPECT_LE (popup->getWidth(), cmn::PluginLookAndFeel::maxPopupMenuItemWidth + 8);

    // For a look: the list as it shows, the long name elided at the cap.
    kestrelon::test::takeScreenshot (*popup, {}, juce::File (KESTRELON_BINARY_DIR).getChildFile ("presets/preset-list.png"));

    juce::PopupMenu::dismissAllActiveMenus();
    kestrelon::test::runMessageLoopUntil ([&] { return findPopupWindow (*editor) == nullptr; });
}
} // namespace
