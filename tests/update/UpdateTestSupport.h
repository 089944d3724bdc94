/*
 * Helpers that the update tests use to find the update check's interface by type instead of
 * keeping pointers to it. findUpdateMessages collects VersionIsAppOfDateDialog contents of
 * FullClientDialog children of a component. findNewVersionWindows scans every desktop window for a
 * DialogWindow whose content is a PluginLatestVersionUserDialog. childText reads the text of a
 * named child.
 */
#pragma once

#include "ui/FullClientDialog.h"
#include "update/PluginLatestVersionUserDialog.h"
#include "update/VersionIsAppOfDateDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace kestrelon::test
{
/** The messages of the update check shown over a component. */
inline std::vector<cmn::VersionIsAppOfDateDialog*> findUpdateMessages (juce::Component& editor)
{
    std::vector<cmn::VersionIsAppOfDateDialog*> messages;

    // Only direct children are searched, so a dialog nested deeper is not found.
    for (auto* child : editor.getChildren())
        if (auto* dialog = dynamic_cast<cmn::FullClientDialog*> (child))
            if (auto* message = dynamic_cast<cmn::VersionIsAppOfDateDialog*> (dialog->getContent()))
                messages.push_back (message);

    return messages;
}

/** The new-version windows on the desktop. */
inline std::vector<juce::DialogWindow*> findNewVersionWindows()
{
    std::vector<juce::DialogWindow*> windows;
    auto& desktop = juce::Desktop::getInstance();

    // Every top-level desktop component is checked, whichever window opened it.
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<juce::DialogWindow*> (desktop.getComponent (i)))
            if (dynamic_cast<cmn::PluginLatestVersionUserDialog*> (window->getContentComponent()) != nullptr)
                windows.push_back (window);

    return windows;
}

/** The text of a named child (a label or a text editor) of a component. */
inline juce::String childText (juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
    {
        // The first child with the name that is a label, text editor or button gives the text;
        // other children with that name are passed over.
        if (child->getName() != name)
            continue;

        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label->getText();

        if (auto* editor = dynamic_cast<juce::TextEditor*> (child))
            return editor->getText();

        if (auto* button = dynamic_cast<juce::Button*> (child))
            return button->getButtonText();
    }

    // Returned when no child matches, so an expectation on the text fails visibly.
    return "<none>";
}
} // namespace kestrelon::test
