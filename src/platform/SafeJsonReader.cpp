#include "platform/SafeJsonReader.h"

namespace cmn
{
bool SafeJsonReader::isWithinLimits (const juce::String& text, Limits limits)
{
    int depth = 0;
    int digits = 0;
    int exponentDigits = -1;   // counting while inside a number's exponent
    juce::juce_wchar previous = 0;
    bool inString = false;
    bool escaped = false;

    // Read character by character exactly as the framework's parser reads them: it
    // decodes bytes that are no valid UTF-8 too (a stray continuation byte can read
    // as a digit), and getAndAdvance, unlike stepping with ++, never passes the end.
    auto p = text.getCharPointer();

    for (auto c = p.getAndAdvance(); c != 0; c = p.getAndAdvance())
    {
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
