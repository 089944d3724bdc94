/*
 * Turns a version text into the product's name and three ints. parseLeniently() splits the text
 * and readInt() reads each part, so a part without leading digits reads as 0 and a huge one is
 * clamped. The public constructor parses and hands the result to the private one, which adds the
 * name.
 */
#include "update/PluginVersion.h"

#include "product/KestrelonProduct.h"

#include <limits>

namespace cmn
{
PluginVersion::PluginVersion (const juce::String& text)
    : PluginVersion (parseLeniently (text))
{
}

PluginVersion PluginVersion::ofRunningProgram()
{
    return PluginVersion (KestrelonProduct::versionString);
}

PluginVersion::PluginVersion (VersionTriple parsed)
    : productName (KestrelonProduct::productName),
      major (parsed.major),
      minor (parsed.minor),
      build (parsed.build)
{
}

juce::int64 PluginVersion::readNumber (const juce::String& text) noexcept
{
    auto p = text.getCharPointer();

    while (p.isWhitespace())
        ++p;

    const bool negative = *p == '-';

    if (*p == '-' || *p == '+')
        ++p;

    constexpr auto limit = std::numeric_limits<juce::int64>::max();
    // Unsigned, so it can hold 2^63, the magnitude of the most negative value;
    // "-9223372036854775808" then returns that value exactly.
    juce::uint64 magnitude = 0;

    for (; p.isDigit(); ++p)
    {
        const auto digit = (juce::uint64) (*p - '0');

        // Past the positive limit plus one (the negative limit's magnitude) it only clamps.
        if (magnitude > ((juce::uint64) limit + 1 - digit) / 10)
            magnitude = (juce::uint64) limit + 1;
        else
            magnitude = magnitude * 10 + digit;
    }

    if (negative)
        return magnitude > (juce::uint64) limit ? std::numeric_limits<juce::int64>::min() : -(juce::int64) magnitude;

    return magnitude > (juce::uint64) limit ? limit : (juce::int64) magnitude;
}

int PluginVersion::readInt (const juce::String& text) noexcept
{
    // "3000000000" reads as 2147483647.
    return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                               (juce::int64) std::numeric_limits<int>::max(),
                               readNumber (text));
}

VersionTriple PluginVersion::parseLeniently (const juce::String& versionText)
{
    juce::StringArray parts;
    parts.addTokens (versionText, ",.", {});
    parts.trim();
    parts.removeEmptyStrings();

    VersionTriple version;
    int* const fields[] { &version.major, &version.minor, &version.build };

    // Only the first three parts count. "1..3" gives 1, 3, 0, and "v1.2" gives 0, 2, 0, since "v1"
    // does not start with a digit.
    for (int i = 0; i < juce::jmin (3, parts.size()); ++i)
        *fields[i] = readInt (parts[i]);

    return version;
}
} // namespace cmn
