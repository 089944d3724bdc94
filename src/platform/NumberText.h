#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace cmn
{
/** Reads a number from outside text (a file, a stored setting, a typed value) as the
    framework's String::getDoubleValue reads it (leading blanks skipped, the longest
    number at the start taken, 0 when there is none) but without its faults: the
    framework's reader overflows an int on a long exponent. A number too large for a
    double reads as infinity, one too small as 0; "nan" and "inf" read as themselves. */
double readNumberText (const juce::String& text);

/** readNumberText, or nothing when the number is not finite. */
std::optional<double> readFiniteNumberText (const juce::String& text);
} // namespace cmn
