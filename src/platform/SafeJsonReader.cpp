#include "platform/SafeJsonReader.h"

namespace cmn
{
bool SafeJsonReader::isWithinLimits (const juce::String& text, Limits limits)
{
    int depth = 0;
    int digits = 0;
    int exponentDigits = -1;   // counting while inside a number's exponent
    char previous = 0;
    bool inString = false;
    bool escaped = false;

    // Byte by byte: every character that matters is ASCII, no byte of a multi-byte
    // character is, and stepping by characters could overrun text that is not valid UTF-8.
    for (const auto* p = text.toRawUTF8(); *p != 0; ++p)
    {
        const auto c = *p;

        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;

            continue;
        }

        const auto isDigit = c >= '0' && c <= '9';
        digits = isDigit ? digits + 1 : 0;

        if (digits > limits.maxDigits)
            return false;

        // The exponent of a number: after an "e" that follows a digit or a point,
        // then an optional sign, digits.
        if ((c == 'e' || c == 'E') && ((previous >= '0' && previous <= '9') || previous == '.'))
            exponentDigits = 0;
        else if (exponentDigits >= 0 && isDigit)
            ++exponentDigits;
        else if (! (exponentDigits == 0 && (c == '+' || c == '-')))
            exponentDigits = -1;

        if (exponentDigits > limits.maxExponentDigits)
            return false;

        previous = c;

        if (c == '"')
            inString = true;
        else if ((c == '[' || c == '{') && ++depth > limits.maxDepth)
            return false;
        else if (c == ']' || c == '}')
            --depth;
    }

    return true;
}

juce::var SafeJsonReader::parse (const juce::String& text, Limits limits)
{
    if (! isWithinLimits (text, limits))
        return {};

    return juce::JSON::parse (text);
}
} // namespace cmn
