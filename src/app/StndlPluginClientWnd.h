#pragma once

#include "editor/StandaloneHost.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace cmn
{
class StndlPluginFrameWnd;

/**
    The stand-alone plug-in client window: the main window's content. It hosts the
    processor's editor, follows its size, shows the input-muted notice, gives the
    main window its icon and is the editor's stand-alone host.
*/
class StndlPluginClientWnd : public juce::Component,
                             public StandaloneHost,
                             private juce::Value::Listener,
                             private juce::ComponentListener
{
public:
    explicit StndlPluginClientWnd (StndlPluginFrameWnd& ownerWindow);
    ~StndlPluginClientWnd() override;

    /** Brings the main window's size limits in line with the editor's and shows
        the editor's input-muted notice exactly while the input is muted. */
    void setInputMutedNotice (bool muted);

    /** Shows the audio setup panel over this window. */
    void showAudioSettings() override;

    /** Shows the audio setup panel over a part of this window. */
    void showAudioSettings (juce::Component& parent) override;

    void parentHierarchyChanged() override;
    void resized() override;

    juce::AudioProcessorEditor* getEditor() const noexcept      { return editor.get(); }

private:
    void valueChanged (juce::Value& value) override;
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void takeEditorSize();

    StndlPluginFrameWnd& owner;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::Value inputMutedValue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StndlPluginClientWnd)
};
} // namespace cmn
