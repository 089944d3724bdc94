// A preset file from anyone, read from disk as the folder scan and the drop import
// read it: nothing it holds may put a bad value into a parameter, and what the
// presets write of it reads back with the same attributes.

#include "FuzzSupport.h"

#include "platform/SafeXmlReader.h"
#include "presets/PresetFiles.h"
#include "processor/PluginProcessor.h"

#include <cmath>

namespace
{
/** Whether the element, or any element inside it, has an attribute that only the
    scan may set. */
bool holdsScanAttribute (const juce::XmlElement& element)
{
    for (const auto* scanOnly : { "itemId", "preset_file", "is_user" })
        if (element.hasAttribute (scanOnly))
            return true;

    for (const auto* child : element.getChildIterator())
        if (holdsScanAttribute (*child))
            return true;

    return false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    using kestrelon::fuzz::fail;
    namespace PresetFiles = cmn::PresetFiles;

    // Made once and kept to the end, as JUCE itself is (see initialiseJuce); put back
    // to its first state for every input.
    static auto& probe = *new kestrelon::fuzz::StateProbe();
    static const juce::TemporaryFile file (".kstl_preset");
    auto& plugin = probe.getProcessor();
    probe.reset();

    if (! file.getFile().replaceWithData (data, size))
        return 0;

    const auto xml = PresetFiles::readPresetXml (file.getFile());

    if (xml == nullptr)
        return 0;

    if (holdsScanAttribute (*xml))
        fail ("an attribute that only the scan sets was read from a file");

    plugin.matchesParameterValues (*xml);
    plugin.applyParameterValues (*xml);

    for (auto* parameter : plugin.getParameters())
    {
        const auto value = parameter->getValue();

        if (! (std::isfinite (value) && value >= 0.0f && value <= 1.0f))
            fail ("a preset put a value outside 0..1 into a parameter");
    }

    // Escaping can make the written file several times larger than the one read.
    const auto bytes = PresetFiles::createFileBytes (*xml);
    const auto reread = cmn::SafeXmlReader::parse (bytes.getData(), bytes.getSize(),
                                                   { 8 * PresetFiles::maxFileBytes, PresetFiles::maxElementDepth });

    if (reread == nullptr)
        fail ("a preset, once written, is refused");

    if (reread->getTagName() != xml->getTagName() || reread->getNumAttributes() != xml->getNumAttributes())
        fail ("a preset, once written, reads with another tag or other attributes");

    for (int i = 0; i < xml->getNumAttributes(); ++i)
        if (reread->getAttributeName (i) != xml->getAttributeName (i)
            || reread->getAttributeValue (i) != xml->getAttributeValue (i))
            fail ("a preset, once written, reads with another attribute");

    return 0;
}
