#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace cmn
{
class PluginEditor;

//==============================================================================
/**
    An empty panel docked at the editor's right edge, between the toolbar and the
    status bar, with only a fill and a close icon. The editor creates it hidden and
    narrows the spectrum display by its width at the next layout while it is shown.
*/
class PluginRightPanel : public juce::Component
{
public:
    static constexpr int defaultWidth = 250;

    explicit PluginRightPanel (PluginEditor& editor);
    ~PluginRightPanel() override;

    juce::DrawableButton* getCloseButton() const noexcept    { return closeButton.get(); }
    PluginEditor* getEditor() const noexcept                 { return editor; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    PluginEditor* editor;
    std::unique_ptr<juce::DrawableButton> closeButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginRightPanel)
};
} // namespace cmn
