#pragma once

#include "editor/PluginEditor.h"

#include <array>
#include <memory>

namespace cmn
{
/**
    The main menu in the side panel: the list of entries, with the editor as its
    model, over a footer with the product's name, version and rendering engine.
    Message thread only.
*/
class PluginEditor::MainMenuContent  : public juce::Component
{
public:
    /** The list of entries, drawn on the menu's background with no outline. */
    class MainMenuList  : public juce::ListBox
    {
    public:
        MainMenuList (PluginEditor& editor, int heightOfRows);

        void lookAndFeelChanged() override;

    private:
        void setMenuColours();

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainMenuList)
    };

    /** Two lines at the bottom: the product's name, then its version and the name
        of the rendering engine in use. */
    class MainMenuFooter  : public juce::Component
    {
    public:
        explicit MainMenuFooter (PluginEditor& editor);

        /** One line of text: what it says, where and how large. */
        struct Line
        {
            juce::String text;
            juce::Rectangle<int> area;
            float fontHeight = 0.0f;
        };

        /** The two lines of a footer of the current size. */
        std::array<Line, 2> getLines() const;

        int getPreferredHeight() const noexcept     { return preferredHeight; }

        void paint (juce::Graphics&) override;

    private:
        const int preferredHeight = 60;
        PluginEditor& editor;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainMenuFooter)
    };

    MainMenuContent (PluginEditor& editor, int rowHeight);
    ~MainMenuContent() override;

    MainMenuList& getList() noexcept            { return *list; }
    MainMenuFooter& getFooter() noexcept        { return *footer; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    std::unique_ptr<MainMenuList> list;
    std::unique_ptr<MainMenuFooter> footer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainMenuContent)
};
} // namespace cmn
