#pragma once

#include "editor/EditorTestSupport.h"
#include "editor/PluginToolbar.h"
#include "platform/SafeXmlReader.h"
#include "presets/PluginPresetCombo.h"
#include "presets/PluginPresetManager.h"
#include "presets/PresetList.h"
#include "support/MessageLoop.h"
#include "support/ModalComponents.h"
#include "support/ScopedDocumentsDir.h"
#include "ui/FullClientDialog.h"
#include "ui/MessageDialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <utility>

namespace kestrelon::test
{
/** The product's processor and editor over a preset folder of the test's own; the
    preset selector is the toolbar's. */
class PresetFixture  : public ::testing::Test
{
protected:
    using Values = std::map<juce::String, juce::String>;

    void SetUp() override
    {
        presetFolder = documents.getFile().getChildFile (cmn::PluginPresetManager::getDefaultSubPath());
        presetFolder.createDirectory();
    }

    void TearDown() override
    {
        editor.reset();
        runMessageLoopUntilNoneIsModal();
    }

    /** Makes the editor, which scans the folder. */
    void openEditor()
    {
        editor = createKestrelonEditor (processor);
        ASSERT_NE (editor, nullptr);
        ASSERT_NE (combo(), nullptr);
    }

    cmn::PluginPresetManager& manager() const    { return *editor->getPresetManager(); }
    const cmn::PresetList& presetList() const     { return manager().getPresetList(); }
    cmn::PluginPresetCombo* combo() const         { return editor->getToolbar()->getPresetCombo(); }

    /** A preset file at a path under the preset folder: tag, uid, name, and every
        parameter at its default but for the values given. */
    juce::File writePreset (const juce::String& relativePath, const juce::String& name,
                            const juce::String& uid, const Values& values = {})
    {
        juce::XmlElement element ("Vexmora-Kestrelon");

        if (uid.isNotEmpty())
            element.setAttribute ("uid", uid);

        element.setAttribute ("preset_name", name);

        for (int i = 0; i < processor.defaultParameterValues.getNumAttributes(); ++i)
            element.setAttribute (processor.defaultParameterValues.getAttributeName (i),
                                  processor.defaultParameterValues.getAttributeValue (i));

        for (const auto& [id, value] : values)
            element.setAttribute (id, value);

        return writeText (relativePath, element.toString());
    }

    juce::File writeText (const juce::String& relativePath, const juce::String& text)
    {
        auto file = presetFolder.getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        return *processor.parameterTree.getParameter (id);
    }

    void setParameter (const juce::String& id, float value)
    {
        parameter (id).setValueNotifyingHost (value);
    }

    float valueOf (const juce::String& id)
    {
        return parameter (id).getValue();
    }

    /** Turns "drive" away from the current preset and waits for the star. */
    void modify (float drive)
    {
        setParameter ("drive", drive);
        ASSERT_TRUE (runMessageLoopUntil ([this] { return combo()->modified; }));
    }

    /** The file's "drive" value; NaN when it cannot be read. */
    static float storedDrive (const juce::File& file)
    {
        const auto xml = cmn::SafeXmlReader::parseFile (file);
        return xml != nullptr ? (float) xml->getDoubleAttribute ("drive") : std::nanf ("");
    }

    cmn::PresetListEntry entryOf (const juce::String& uid) const
    {
        cmn::PresetListEntry entry;
        presetList().findPresetByUid (uid, entry);
        return entry;
    }

    /** Lets posted actions and asynchronous notifications run. */
    static void settle()
    {
        runPostedMessages();
    }

    /** The content of the dialog open over the editor, if any, of the given class. */
    template <typename Content>
    Content* openDialog() const
    {
        for (auto* child : editor->getChildren())
            if (auto* dialog = dynamic_cast<cmn::FullClientDialog*> (child))
                if (auto* content = dynamic_cast<Content*> (dialog->getContent()))
                    return content;

        return nullptr;
    }

    /** Waits for the message the program shows over the editor and closes it; its
        title and text, both empty when none came. */
    std::pair<juce::String, juce::String> waitForMessage()
    {
        cmn::MessageDialog* message = nullptr;

        if (! runMessageLoopUntil ([this, &message] { return (message = openDialog<cmn::MessageDialog>()) != nullptr; }))
            return {};

        auto result = std::make_pair (message->getParentComponent()->getName(), message->getMessageText());
        cmn::closeEnclosingDialog (*message);
        runMessageLoopUntilNoneIsModal();
        return result;
    }

    /** Clicks the dialog content's button with this text. */
    static void clickButton (juce::Component& content, const juce::String& text)
    {
        for (auto* child : content.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                if (button->getButtonText() == text)
                    return button->onClick();

        FAIL() << "no button " << text;
    }

    ScopedDocumentsDir documents;
    juce::File presetFolder;
    KestrelonProcessor processor;
    std::unique_ptr<KestrelonEditor> editor;
};
} // namespace kestrelon::test
