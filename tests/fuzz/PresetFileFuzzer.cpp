// A preset file from a stranger: read as the preset list reads it, then compared
// with and applied to the processor as loading a preset does. Every parameter
// keeps a finite normalised value.

#include "FuzzSupport.h"

#include "presets/PluginPresetManager.h"
#include "processor/PluginProcessor.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    // Made once and kept to the end, as JUCE itself is (see initialiseJuce).
    static auto& probe = *new kestrelon::fuzz::StateProbe();
    static const auto file = juce::File::createTempFile (".kestrelon-fuzz-preset");

    file.replaceWithData (data, size);

    juce::XmlElement preset ("none");
    cmn::PluginPresetManager::readPresetFile (file, preset);

    auto& processor = probe.getProcessor();
    probe.reset();
    processor.matchesParameterValues (preset);
    processor.applyParameterValues (preset);
    cmn::PluginPresetManager::presetNameExists ("default", preset);

    for (auto* parameter : processor.getParameters())
    {
        const auto value = parameter->getValue();

        if (! std::isfinite (value) || value < 0.0f || value > 1.0f)
            kestrelon::fuzz::fail ("a preset gave a parameter a value outside 0..1");
    }

    return 0;
}
