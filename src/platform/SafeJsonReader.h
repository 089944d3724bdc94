#pragma once

#include <juce_core/juce_core.h>

namespace cmn
{
/** Reads JSON that comes from outside the running program (a server's reply).

    juce::JSON parses by recursion, one level per nested array or object, so a
    reply of a few kilobytes of "[" runs the stack out and ends the program; and it
    reads a long run of digits into a 64-bit integer, and an exponent into an int,
    that overflow; and on text that is no JSON it reads in ways of its own. This
    reader checks the text first and refuses (returns a void var for) anything that
    is not JSON in valid UTF-8, nesting deeper than the limit and any number with
    more integer digits, or exponent digits, than the limits; then it parses with
    juce::JSON. What it refuses reads as nothing, as text that is no JSON does. */
class SafeJsonReader
{
public:
    struct Limits
    {
        int maxDepth = 32;    ///< arrays and objects inside each other
        int maxDigits = 18;   ///< digits of a number's integer part (fits a 64-bit integer)
        int maxExponentDigits = 4;  ///< digits of a number's exponent (the framework's int overflows)
    };

    static juce::var parse (const juce::String& text, Limits limits);
    static juce::var parse (const juce::String& text) { return parse (text, Limits{}); }

    /** Whether the text is JSON (RFC 8259) in valid UTF-8 and keeps within the limits. */
    static bool isWithinLimits (const juce::String& text, Limits limits);
};
} // namespace cmn
