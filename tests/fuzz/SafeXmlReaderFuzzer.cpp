// The one reader of outside XML: whatever it accepts, the framework's writer
// turns into text that it accepts again as the same tree.

#include "FuzzSupport.h"

#include "platform/SafeXmlReader.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    kestrelon::fuzz::initialiseJuce();

    const auto xml = cmn::SafeXmlReader::parse (data, size);

    if (xml == nullptr)
        return 0;

    // The indented form: the framework's one-line writer fails on some trees (see
    // SettingsFileGuard), and the whitespace it adds between elements reads as nothing.
    const auto written = xml->toString();
    const auto reread = cmn::SafeXmlReader::parse (written);

    if (reread == nullptr)
        kestrelon::fuzz::fail ("an accepted tree, once written, is refused");

    // The writer puts a carriage return in text as it is, which any XML reader
    // turns into a line feed: only such text may come back changed.
    if (! written.containsChar ('\r') && ! reread->isEquivalentTo (xml.get(), false))
        kestrelon::fuzz::fail ("an accepted tree, once written, reads as another tree");

    return 0;
}
