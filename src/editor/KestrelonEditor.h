/*
 * Declares the Kestrelon editor, built from a KestrelonProcessor, which overrides the framework
 * editor's control-panel factory and its paint; the processor is only forward-declared here.
 */
#pragma once

#include "editor/PluginEditor.h"

class KestrelonProcessor;

//==============================================================================
/** Kestrelon's editor: the framework editor with the Kestrelon pedal face. */
class KestrelonEditor : public cmn::PluginEditor
{
public:
    explicit KestrelonEditor (KestrelonProcessor& processor);
    ~KestrelonEditor() override;

    std::unique_ptr<cmn::PluginControlPanel> createControlPanel() override;

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KestrelonEditor)
};
