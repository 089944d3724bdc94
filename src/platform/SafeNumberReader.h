#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace cmn
{
/** Reads a number from outside text (an attribute of a state block or a preset).

    juce::String::getDoubleValue overflows an int on a long exponent ("1e9999999999"),
    which is undefined behaviour. This reads as the framework does otherwise: leading
    white space skipped, an optional sign, the longest number at the start, and text
    that holds no number reads as 0; but a number beyond the range of a double (too
    large or too small), "inf" and "nan" give no value at all. */
class SafeNumberReader
{
public:
    static std::optional<double> readFinite (const juce::String& text);
};
} // namespace cmn
