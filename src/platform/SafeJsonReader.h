#pragma once

#include <juce_core/juce_core.h>

namespace cmn
{
/** Reads JSON that comes from outside the running program (a server's reply).

    juce::JSON parses by recursion, one level per nested array or object, so a
    reply of a few kilobytes of "[" runs the stack out and ends the program; and it
    reads a long run of digits into a 64-bit integer, and an exponent into an int,
    that overflow. This reader looks at the text first and refuses (returns a void
    var for) text that is not valid UTF-8, nesting deeper than the limit and any
    number with more digits, or exponent digits, than the limits, then parses with
    juce::JSON. What it refuses reads as nothing, as text that is no JSON does. */
class SafeJsonReader
{
public:
    struct Limits
    {
        int maxDepth = 32;    ///< arrays and objects inside each other
        int maxDigits = 18;   ///< digits in a row outside strings (fits a 64-bit integer)
        int maxExponentDigits = 4;  ///< digits of a number's exponent (the framework's int overflows)
    };

    static juce::var parse (const juce::String& text, Limits limits);
    static juce::var parse (const juce::String& text) { return parse (text, Limits{}); }

    /** Whether the text is valid UTF-8 and keeps within the limits (strings and their
        escapes skipped). */
    static bool isWithinLimits (const juce::String& text, Limits limits);
};
} // namespace cmn
