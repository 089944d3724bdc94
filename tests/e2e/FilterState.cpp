/*
 * Builds and reads the processor's stored state text for the tests. Each function creates its own
 * processor with createPluginFilter and keeps no state between calls. makeFilterState sets
 * parameters and the editor size, then saves the state as base64. The two readers decode stored
 * text with the holder's decodeStateText, restore it, and read back the parameter values or the
 * current preset uid.
 */
#include "FilterState.h"

#include "app/StndlPluginHolder.h"
#include "processor/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace kestrelon::e2e
{
juce::String makeFilterState (const std::map<juce::String, float>& values, juce::Point<int> editorSize)
{
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());

    // Only a cmn::PluginProcessor takes the editor size; for any other processor the size is left
    // out of the state.
    if (auto* plugin = dynamic_cast<cmn::PluginProcessor*> (processor.get()))
        plugin->lastEditorSize = editorSize;

    // Parameters whose ids are not in values keep their defaults; the values are normalised, as
    // setValueNotifyingHost takes them.
    for (auto* parameter : processor->getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            if (values.count (withId->paramID) > 0)
                withId->setValueNotifyingHost (values.at (withId->paramID));

    juce::MemoryBlock state;
    processor->getStateInformation (state);
    return state.toBase64Encoding();
}

std::map<juce::String, float> readFilterState (const juce::String& text)
{
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    const auto block = cmn::StndlPluginHolder::decodeStateText (text);
    processor->setStateInformation (block.getData(), (int) block.getSize());

    std::map<juce::String, float> values;

    // Every parameter with an id is listed, not only those the text held, so the map can be
    // compared whole.
    for (auto* parameter : processor->getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            values[withId->paramID] = withId->getValue();

    return values;
}

juce::String readPresetUid (const juce::String& text)
{
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    const auto block = cmn::StndlPluginHolder::decodeStateText (text);
    processor->setStateInformation (block.getData(), (int) block.getSize());

    if (auto* product = dynamic_cast<cmn::PluginProcessor*> (processor.get()))
        return product->currentPresetUid;

    // An empty uid means the processor is not a cmn::PluginProcessor.
    return {};
}
} // namespace kestrelon::e2e
