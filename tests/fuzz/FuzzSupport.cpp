/*
 * Shared support for the fuzz targets: a one-time JUCE set-up, a helper that stops the run on a
 * finding, and StateProbe. StateProbe owns one processor from createPluginFilter and keeps its
 * first state block, so every input can start from the same place. checkRoundTrip runs the other
 * members in order: reset, restore the input, snapshot, write, reset, restore the written block,
 * then compare the two snapshots.
 */
#include "FuzzSupport.h"

#include "processor/PluginProcessor.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kestrelon::fuzz
{
void initialiseJuce()
{
    // Never shut down: at exit, static objects of the framework are destroyed in an
    // order its shut-down does not expect, and the run is over anyway.
    static auto* initialiser = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (initialiser);
}

void fail (const char* what)
{
    std::fprintf (stderr, "fuzz check failed: %s\n", what);
    // std::abort raises SIGABRT, which libFuzzer reports as a crash.
    std::abort();
}

StateProbe::StateProbe()
{
    initialiseJuce();
    processor.reset (createPluginFilter());
    // This is taken before any input is applied, so reset always returns to the processor's first
    // state.
    processor->getStateInformation (defaultBlock);
}

StateProbe::~StateProbe() = default;

void StateProbe::reset()
{
    processor->setStateInformation (defaultBlock.getData(), (int) defaultBlock.getSize());
}

void StateProbe::setState (const void* data, size_t size)
{
    // setStateInformation takes an int, so larger inputs are cut to their first INT_MAX bytes.
    processor->setStateInformation (data, (int) juce::jmin (size, (size_t) std::numeric_limits<int>::max()));
}

juce::MemoryBlock StateProbe::getState()
{
    juce::MemoryBlock block;
    processor->getStateInformation (block);
    return block;
}

std::vector<std::uint8_t> StateProbe::snapshot()
{
    // A reference dynamic_cast throws std::bad_cast if the created processor is of another type.
    auto& p = dynamic_cast<cmn::PluginProcessor&> (*processor);
    juce::MemoryOutputStream out;

    // The fields are written in a fixed order, so equal bytes mean every parameter, the editor
    // size, the panel centre and the preset uid all match.
    for (auto* parameter : p.getParameters())
        out.writeFloat (parameter->getValue());

    out.writeInt (p.lastEditorSize.x);
    out.writeInt (p.lastEditorSize.y);
    out.writeFloat (p.controlPanelCentre.x);
    out.writeFloat (p.controlPanelCentre.y);
    out.writeString (p.currentPresetUid);

    const auto* bytes = static_cast<const std::uint8_t*> (out.getData());
    return { bytes, bytes + out.getDataSize() };
}

void StateProbe::checkRoundTrip (const void* data, size_t size)
{
    reset();
    setState (data, size);
    const auto restored = snapshot();
    const auto written = getState();

    // The written block is restored into the reset processor, so nothing left over from the
    // input's own restore can hide a difference.
    reset();
    setState (written.getData(), written.getSize());

    if (snapshot() != restored)
        fail ("a written state block does not restore what it was written from");
}
} // namespace kestrelon::fuzz
